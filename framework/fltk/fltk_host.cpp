#include "framework/fltk/fltk_host.h"

#include <FL/Fl.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Tooltip.H>
#include <FL/x.H>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

#include "framework/application.h"
#include "framework/fltk/display.h"
#include "framework/fltk/fltk_canvas.h"
#include "framework/fltk/font_table.h"
#include "framework/fltk/form_window.h"
#include "framework/fltk/message_box_window.h"
#include "framework/fltk/popup_menu.h"
#include "framework/fltk/scale.h"
#include "framework/fltk/window_manager.h"
#include "framework/fltk/xpm_rgba.h"
#include "framework/form.h"

namespace fw {

using fltk::FontTable;

namespace {
constexpr int kHintFontSize = 11;
}  // namespace

FltkHost::FltkHost(FltkHostOptions options)
    : options_(std::move(options)),
      pixmaps_(std::make_unique<fltk::PixmapCache>()),
      boxes_(std::make_unique<fltk::FltkMessageBoxes>()) {
  // Hints: the default font on a pale yellow ground, after half a second.
  Fl_Tooltip::enable(1);
  Fl_Tooltip::delay(0.5f);
  Fl_Tooltip::hoverdelay(0.1f);
  Fl_Tooltip::font(static_cast<Fl_Font>(FontTable::Instance().Slot("MS Sans Serif", false)));
  Fl_Tooltip::size(kHintFontSize);
  Fl_Tooltip::color(fl_rgb_color(255, 255, 225));
  Fl_Tooltip::textcolor(FL_BLACK);
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ >= 0) Fl::add_fd(timerFd_, FL_READ, OnTimerFd, this);
}

FltkHost::~FltkHost() {
  if (timerFd_ >= 0) {
    Fl::remove_fd(timerFd_);
    close(timerFd_);
  }
  Fl::remove_idle(OnWake, this);
  for (const auto& [fd, handler] : fds_) Fl::remove_fd(fd);
  HideWindow();
}

void FltkHost::Attached(Application& app) {
  app_ = &app;
  boxes_->Attach(&app);
}

void FltkHost::SetIcon(fltk::XpmLines icon) {
  if (icon.data() != icon_.data() || icon.size() != icon_.size()) iconImage_.reset();
  icon_ = icon;
  ApplyIcon();
}

void FltkHost::ApplyIcon() {
  if (icon_.empty()) return;
  // Transparent pixels become transparent in the icon's alpha channel. The image is made
  // once; FLTK copies it for the windows.
  if (!iconImage_) {
    if (auto rgba = fltk::XpmToRgba(icon_)) {
      iconPixels_ = std::move(rgba->pixels);
      iconImage_ = std::make_unique<Fl_RGB_Image>(iconPixels_.data(), rgba->width, rgba->height, 4);
    } else if (fltk::XpmLinesFit(icon_)) {
      Fl_Pixmap pixmap(icon_.data());
      iconImage_ = std::make_unique<Fl_RGB_Image>(&pixmap);
    } else {
      return;
    }
  }
  Fl_Window::default_icon(iconImage_.get());  // the application's icon, for every window of ours
  if (window_) window_->icon(iconImage_.get());
}

int FltkHost::Scale() {
  if (scale_ == 0) {
    fltk::OpenDisplay();
    SetScale(options_.scale > 0 ? std::min(options_.scale, fltk::kMaxScale) : fltk::DesktopScale());
  }
  return scale_;
}

void FltkHost::SetScale(int scale) {
  scale_ = scale;
  pixmaps_->SetScale(scale);
  boxes_->SetScale(scale);
  Fl_Tooltip::size(kHintFontSize * scale);
}

void FltkHost::Show(Application& app) {
  app_ = &app;
  boxes_->Attach(&app);
  Form* form = app.MainForm();
  if (window_ || !form) return;
  fltk::OpenDisplay();
  // Placed as designed: the window manager is asked beforehand which frame it will draw, so
  // the frame's outer corner lands at the form's Left and Top.
  const int wanted = Scale();
  frame_ = fltk::RequestFrameExtents(form->ClientWidth() * wanted, form->ClientHeight() * wanted);
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  const int fitting = fltk::FittingScale(wanted, form->ClientWidth(), form->ClientHeight(), frame_, sw, sh);
  if (fitting != wanted) SetScale(fitting);
  window_ = std::make_unique<fltk::FormWindow>(*form, *pixmaps_, options_.xclass);
  ApplyIcon();
  placementChecked_ = false;
  Fl::add_system_handler(OnSystemEvent, this);
  fltk::ShowAt(*window_, form->Left() * scale_, form->Top() * scale_, frame_,
               form->GetFormStyle() == FormStyle::fsStayOnTop);
  window_->make_current();
  fltk::SuppressGraphicsExposures();
  ProgramTimeout();
}

int FltkHost::OnSystemEvent(void* xevent, void* self) {
  auto* host = static_cast<FltkHost*>(self);
  if (host->placementChecked_ || !host->window_ || !fltk::IsFrameExtentsChange(xevent, *host->window_))
    return 0;
  // A window manager that did not answer the question beforehand, or answered it wrongly,
  // has now framed the window: it is moved so the frame's corner is where it belongs.
  host->placementChecked_ = true;
  FrameExtents real;
  if (!fltk::ReadFrameExtents(*host->window_, real)) return 0;
  const FrameExtents promised = host->frame_;
  host->frame_ = real;
  if (real.left != promised.left || real.top != promised.top) {
    const Form& form = host->window_->GetForm();
    fltk::MoveTo(*host->window_, form.Left() * host->scale_, form.Top() * host->scale_, real);
  }
  return 0;  // FLTK goes on with the event as usual
}

void FltkHost::HideWindow() {
  Fl::remove_system_handler(OnSystemEvent);
  if (!window_) return;
  window_->hide();
  window_.reset();
  if (fl_display) XFlush(fl_display);
}

void FltkHost::Run(Application& app) {
  Show(app);
  Fl::flush();
  while (!app.Terminated()) Fl::wait(1e20);
  Fl::remove_idle(OnWake, this);
  if (timerFd_ >= 0) {
    const itimerspec disarm{};
    timerfd_settime(timerFd_, 0, &disarm, nullptr);
  }
  timeoutArmed_ = false;
  HideWindow();
}

void FltkHost::QuitRequested() {
  // Wakes whichever loop is waiting (the main one or a message box's) so it sees the request.
  // An idle callback rather than a timeout: Fl::wait runs the timeouts that are due before
  // it waits, and one added from inside a late timer tick counts as already due, so it
  // would be spent at once and the wait would then block for good when no timer is left
  // running (the end of the shutdown countdown). While an idle callback is installed,
  // Fl::wait never blocks; Run removes it once the loop has taken the request.
  Fl::add_idle(OnWake, this);
}

void FltkHost::OnWake(void*) {}

void FltkHost::OnApplyTitles(void* self) {
  auto* host = static_cast<FltkHost*>(self);
  Fl::remove_check(OnApplyTitles, self);
  host->titlesPending_ = false;
  if (host->window_)
    host->window_->SetTitles(host->window_->GetForm().Caption(),
                             host->app_ ? host->app_->Title() : std::string());
}

unsigned long FltkHost::WindowId() const {
  return window_ ? fl_xid(window_.get()) : 0;
}

void FltkHost::Raise() {
  // show() on a shown FLTK window maps it again if iconified and raises it.
  if (window_ && window_->shown()) window_->show();
}

int FltkHost::TextWidth(const Font& font, std::string_view text) {
  const int s = Scale();
  if (s == 1) return FontTable::Instance().TextWidth(font, text);
  // Measured as it will be drawn; the form's pixels that hold the whole of it.
  Font scaled = font;
  scaled.pixelHeight *= s;
  return (FontTable::Instance().TextWidth(scaled, text) + s - 1) / s;
}

int FltkHost::ScreenWidth() {
  int x, y, w, h;
  fltk::OpenDisplay();
  Fl::screen_xywh(x, y, w, h, 0);  // the whole screen, panels included: centring ignores the work area
  return w / Scale();
}

int FltkHost::ScreenHeight() {
  int x, y, w, h;
  fltk::OpenDisplay();
  Fl::screen_xywh(x, y, w, h, 0);
  return h / Scale();
}

FrameExtents FltkHost::ScreenFrame() {
  FrameExtents f;
  if (window_ && window_->shown() && fltk::ReadFrameExtents(*window_, f)) frame_ = f;
  return frame_;
}

FrameExtents FltkHost::Frame() {
  const FrameExtents f = ScreenFrame();
  const int s = Scale();
  if (s == 1) return f;
  // The frame is the window manager's and not scaled. In the form's pixels each side's sum
  // is rounded to the nearest, so that centring counts the frame as nearly as they can.
  auto form = [s](int v) { return (v + s / 2) / s; };
  const int left = form(f.left), top = form(f.top);
  return {left, form(f.left + f.right) - left, top, form(f.top + f.bottom) - top};
}

void FltkHost::Invalidate(Form& form, const Rect& r) {
  if (!window_ || &window_->GetForm() != &form || !window_->shown()) return;
  // A damage bit other than FL_DAMAGE_EXPOSE makes the double-buffered window redraw its
  // back buffer inside the damaged region before copying it to the screen.
  window_->Damage(r);
}

void FltkHost::UpdateNow(Form& form) {
  if (!window_ || &window_->GetForm() != &form || !window_->shown()) return;
  Fl::flush();
  // The handler may block next (a sound played to its end): the server must have drawn it.
  XSync(fl_display, False);
}

void FltkHost::WindowChanged(Form& form, WindowProperty what) {
  if (!window_ || &window_->GetForm() != &form) return;
  switch (what) {
    case WindowProperty::Caption:
    case WindowProperty::Title:
      // The clock changes the caption and the application title in one tick: both go to the
      // window together, once, before the loop next waits.
      if (!titlesPending_) Fl::add_check(OnApplyTitles, this);
      titlesPending_ = true;
      break;
    case WindowProperty::ClientHeight:
      // Only the height changes; with static gravity the top edge stays where it is.
      window_->size(window_->w(), form.ClientHeight() * scale_);
      break;
    case WindowProperty::Position:
      fltk::MoveTo(*window_, form.Left() * scale_, form.Top() * scale_, ScreenFrame());
      break;
    case WindowProperty::FormStyle:
      fltk::SetAbove(*window_, form.GetFormStyle() == FormStyle::fsStayOnTop);
      break;
    case WindowProperty::Color:
      break;  // the form invalidates its whole client area itself
  }
}

int FltkHost::ShowPopup(Form& form, PopupMenu& menu, int x, int y) {
  if (!window_ || &window_->GetForm() != &form) return -1;
  return fltk::ShowPopupMenu(*window_, menu, x * scale_, y * scale_, scale_);
}

void FltkHost::HintChanged(Form& form, const std::string& hint, const Rect& area) {
  if (window_ && &window_->GetForm() == &form) window_->SetHint(hint, area);
}

void FltkHost::SetSelection(Selection which, const std::string& text) {
  // FLTK owns the X selection and answers other programs' requests from its copy.
  const std::string utf8 = fltk::AnsiToUtf8(text);
  Fl::copy(utf8.data(), static_cast<int>(utf8.size()), which == Selection::Clipboard ? 1 : 0);
}

void FltkHost::RequestPaste(Form& form, Selection which) {
  // The text comes back to the window as FL_PASTE: at once when this program owns the
  // selection, else when the owner has answered.
  if (window_ && &window_->GetForm() == &form && window_->shown())
    Fl::paste(*window_, which == Selection::Clipboard ? 1 : 0);
}

MessageBoxes& FltkHost::Boxes() {
  return *boxes_;
}

}  // namespace fw
