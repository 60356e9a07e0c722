#include "app/tray_icon.h"

#include "platform/tray/argb_pixmap.h"
#include "res/pictures/pictures.h"

namespace app {

TrayIcon::TrayIcon(std::function<void()> onActivate)
    : tray_(platform::ArgbPixmapFromXpm(res::kWindowIconLines), "Quorvane", std::move(onActivate)),
      pump_({[this] { return tray_.EventFd(); }, [this] { return tray_.EventMask(); },
             [this] { return tray_.TimeoutUsec(); }, [this] { tray_.Process(); }}) {}

void TrayIcon::SetTitle(const std::string& title) {
  tray_.SetTooltip(title);
  pump_.Rearm();
}

}  // namespace app
