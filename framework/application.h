#pragma once
// The application object: title (the task-bar text), help file, the forms, the message
// loop and the guard that shows an exception escaping any handler in the standard box.
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "framework/timer.h"

namespace fw {

class Form;
class Host;

class Application {
 public:
  explicit Application(Host& host);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Host& GetHost() const { return host_; }
  Scheduler& Timers() { return scheduler_; }

  void Initialize() {}
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  // Runs after the title changed, for task-bar stand-ins beside the window's icon name.
  std::function<void(const std::string& title)> OnTitleChanged;
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(const std::string& file) { helpFile_ = file; }

  // Creates a form; `ref` points at it before its constructor runs, so the constructor
  // and its handlers may address the form through it. The first form is the main form.
  template <class F>
  void CreateForm(F*& ref) {
    void* storage = ::operator new(sizeof(F));
    ref = static_cast<F*>(storage);
    try {
      ref = new (storage) F(*this);
    } catch (...) {
      ::operator delete(storage);
      ref = nullptr;
      throw;
    }
    owned_.push_back({storage, [](void* p) {
                        static_cast<F*>(p)->~F();
                        ::operator delete(p);
                      }});
  }
  Form* MainForm() const { return mainForm_; }

  // Shows the main form and delivers events until a quit request is taken.
  void Run();
  // Posts the quit request; the loop ends when it takes it.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The help command goes to the installed help handler with the application's help file.
  void HelpCommand(unsigned command, unsigned long data);
  std::function<void(const std::string& helpFile, unsigned command, unsigned long data)> OnHelp;

  // The standard exception box: the message followed by ".", under the application title,
  // with the stop icon and OK.
  void ShowException(const std::exception& e);
  // Runs one event handler; an exception that escapes it is shown and the program goes on.
  void Invoke(const std::function<void()>& handler);

 private:
  friend class Form;
  void FormCreated(Form* f);
  void FormDestroyed(Form* f);

  struct Owned {
    void* object;
    void (*destroy)(void*);
  };
  Host& host_;
  Scheduler scheduler_;
  std::string title_;
  std::string helpFile_;
  Form* mainForm_ = nullptr;
  std::vector<Owned> owned_;
  bool terminated_ = false;
};

}  // namespace fw
