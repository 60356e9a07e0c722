#include "framework/application.h"

#include <algorithm>

#include "framework/exception.h"
#include "framework/form.h"
#include "framework/host.h"
#include "framework/message_box.h"

namespace fw {

Application::Application(Host& host)
    : host_(host),
      scheduler_([this] { return host_.NowMs(); }, [this] { host_.TimersChanged(); },
                 [this](const std::function<void()>& h) {
                   // Each tick is an event of its own: once a quit request is posted, the
                   // loop takes it before any further tick, even one due at the same moment.
                   if (!terminated_) Invoke(h);
                 }) {
  host_.Attached(*this);
}

Application::~Application() {
  // Forms go in reverse order of creation, the main form last.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) it->destroy(it->object);
}

void Application::SetTitle(const std::string& title) {
  if (title_ == title) return;
  title_ = title;
  if (mainForm_) host_.WindowChanged(*mainForm_, WindowProperty::Title);
  if (OnTitleChanged) OnTitleChanged(title_);
}

void Application::FormCreated(Form* f) {
  if (!mainForm_) mainForm_ = f;
}

void Application::FormDestroyed(Form* f) {
  if (mainForm_ == f) mainForm_ = nullptr;
}

void Application::Run() {
  // A quit request made before the loop starts is taken by the loop: the window is shown
  // once, briefly, and the loop returns.
  if (mainForm_) host_.Run(*this);
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  host_.QuitRequested();
}

void Application::HelpCommand(unsigned command, unsigned long data) {
  if (OnHelp) OnHelp(helpFile_, command, data);
}

void Application::ShowException(const std::exception& e) {
  host_.Boxes().Show(std::string(e.what()) + ".", title_, MB_OK | MB_ICONERROR);
}

void Application::Invoke(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

}  // namespace fw
