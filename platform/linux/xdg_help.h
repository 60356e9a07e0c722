#pragma once
// The help command opens the program's own HTML page with the desktop's viewer (xdg-open).
#include <string>

#include "platform/help.h"

namespace platform {

class XdgHelp : public HelpService {
 public:
  static constexpr const char* kHelpFile = "Quorv.hlp";
  static constexpr const char* kPageName = "quorvane-help.html";

  // data_dir is where an installed copy keeps its page; opener is looked up on PATH.
  explicit XdgHelp(std::string data_dir = "/usr/share/quorvane", std::string opener = "xdg-open");

  // Starts the viewer on the page and returns without waiting for it. Reports nothing,
  // whether or not a page or a viewer was found.
  void Open(const char* helpFile, unsigned command, unsigned long data) override;

  // The page that stands for a help file name: quorvane-help.html in the current
  // directory, else in the data directory, as an absolute path; empty when there is none
  // or the name is not the program's help file.
  std::string Resolve(const char* helpFile) const;

 private:
  std::string data_dir_;
  std::string opener_;
};

}  // namespace platform
