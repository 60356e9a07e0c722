// The pop-up menu's commands: always on top, help, the About box and exit.
#include "framework/host.h"
#include "framework/message_box.h"
#include "platform/help.h"
#include "res/product/product.h"
#include "ui/tform1.h"

namespace ui {

namespace {

// Five lines, each ended by a line feed, then one blank.
constexpr const char* kAboutText =
    "\n"
    "Author: The Quorvane developers.\n"
    "https://quorvane.example.org/\n"
    "dev@quorvane.example.org\n"
    "support@quorvane.example.org\n"
    " ";

}  // namespace

void TForm1::BindMenu() {
  TopMost1.OnClick = [this] { TopMost1Click(); };
  Setup1.OnClick = [this] { Setup1Click(); };
  About1.OnClick = [this] { About1Click(); };
  Exit1.OnClick = [this] { Exit1Click(); };
}

void TForm1::TopMost1Click() {
  // The check mark decides; the window's style follows it.
  if (TopMost1.Checked()) {
    SetFormStyle(fw::FormStyle::fsNormal);
    TopMost1.SetChecked(false);
  } else {
    SetFormStyle(fw::FormStyle::fsStayOnTop);
    TopMost1.SetChecked(true);
  }
}

void TForm1::Setup1Click() {
  App().HelpCommand(platform::HELP_CONTENTS, 0);
}

void TForm1::About1Click() {
  // Owned by no window, so the monitor's timers go on firing while the box is open.
  (void)App().GetHost().Boxes().Show(kAboutText, product::kCaption, fw::MB_OK | fw::MB_ICONINFORMATION);
}

// No confirmation and no hang-up: a connection that is up stays up.
void TForm1::Exit1Click() {
  App().Terminate();
}

}  // namespace ui
