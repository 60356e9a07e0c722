#include "app/tray_icon.h"

#include <FL/Fl.H>

#include "platform/tray/argb_pixmap.h"
#include "res/pictures/pictures.h"
#include "res/product/product.h"
#include "ui/tform1.h"

namespace app {

namespace {
// The clock and the byte counts change by the second.
constexpr double kRefreshSeconds = 1.0;
}  // namespace

TrayIcon::TrayIcon(std::function<void()> raise)
    : raise_(std::move(raise)),
      tray_(
          platform::ArgbPixmapFromXpm(res::kWindowIconLines), product::kName, [this] { raise_(); },
          platform::StatusNotifierTrayOptions{.connect_at_start = false}),
      pump_({[this] { return tray_.EventFd(); }, [this] { return tray_.EventMask(); },
             [this] { return tray_.TimeoutUsec(); },
             [this] {
               tray_.Process();
               RunChosen();
             }}) {
  // A command may open a box with a loop of its own, which must be free to pump this bus
  // again; so commands wait until the dispatch that brought them has ended.
  tray_.on_menu_item = [this](int id) { chosen_.push_back(id); };
  tray_.on_menu_opening = [this] { Refresh(); };
}

void TrayIcon::Start() {
  if (started_) return;
  started_ = true;
  tray_.Start();
  Refresh();
  // Without a session bus nobody can see the tooltip: no wake-ups for it.
  if (tray_.EventFd() >= 0) Fl::add_timeout(kRefreshSeconds, &TrayIcon::OnTick, this);
}

TrayIcon::~TrayIcon() {
  Fl::remove_timeout(&TrayIcon::OnTick, this);
}

void TrayIcon::Attach(fw::Application& application) {
  application_ = &application;
}

void TrayIcon::OnTick(void* self) {
  auto* icon = static_cast<TrayIcon*>(self);
  icon->Refresh();
  // The bus may have gone for good meanwhile; then the tooltip has no reader any more.
  if (icon->tray_.EventFd() >= 0) Fl::repeat_timeout(kRefreshSeconds, &TrayIcon::OnTick, self);
}

void TrayIcon::Refresh() {
  TrayView view = status_.Read(ui::Form1);
  tray_.SetTooltip(view.title, view.description);
  tray_.SetMenu(std::move(view.menu));
  pump_.Rearm();
}

void TrayIcon::RunChosen() {
  std::vector<int> chosen;
  chosen.swap(chosen_);
  for (int id : chosen) {
    auto run = [this, id] { TrayStatus::Run(id, ui::Form1, raise_); };
    if (application_ != nullptr) {
      if (application_->Terminated()) return;
      application_->Invoke(run);
    } else {
      run();
    }
  }
  if (!chosen.empty()) Refresh();
}

}  // namespace app
