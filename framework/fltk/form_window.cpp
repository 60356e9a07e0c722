#include "framework/fltk/form_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "framework/application.h"
#include "framework/fltk/font_table.h"
#include "framework/form.h"

namespace fw::fltk {

namespace {

// Two presses at most 500 ms apart make a double click; FLTK itself counts presses up to a
// second apart.
constexpr unsigned long kDoubleClickMs = 500;

// FLTK's tooltips draw '@' as the start of a symbol; doubled, it is shown as itself.
std::string LiteralTooltip(const std::string& text) {
  std::string out;
  for (char c : AnsiToUtf8(text)) {
    out.push_back(c);
    if (c == '@') out.push_back('@');
  }
  return out;
}

// Pasted text comes as UTF-8; the form's texts are 8-bit, so characters beyond them go.
std::string Utf8ToAnsi(const char* text, int length) {
  std::string out;
  const char* end = text + length;
  while (text < end) {
    int len = 0;
    const unsigned cp = fl_utf8decode(text, end, &len);
    text += len > 0 ? len : 1;
    if (cp < 0x100) out.push_back(static_cast<char>(cp));
  }
  return out;
}

MouseButton ButtonOf(int b) {
  return b == 1 ? MouseButton::Left : b == 2 ? MouseButton::Middle : MouseButton::Right;
}

}  // namespace

void SuppressGraphicsExposures() {
  // All windows share FLTK's one GC; it is set up once, and again should FLTK make another.
  static GC configured = nullptr;
  if (!fl_gc || fl_gc == configured) return;
  XSetGraphicsExposures(fl_display, fl_gc, False);
  configured = fl_gc;
}

FormWindow::FormWindow(Form& form, PixmapCache& pixmaps, const std::string& xclassName)
    : Fl_Double_Window(form.ClientWidth() * pixmaps.Scale(), form.ClientHeight() * pixmaps.Scale()),
      form_(form),
      scale_(pixmaps.Scale()),
      canvas_(pixmaps),
      tiles_(pixmaps.Scale()) {
  end();
  xclass(xclassName.c_str());
  // A fixed client size: FLTK then tells the window manager that the window can be neither
  // resized nor maximised (Motif functions without resize and maximise); it can still be
  // minimised.
  size_range(w(), h(), w(), h());
  callback(OnClose, this);
  SetTitles(form.Caption(), form.App().Title());
}

FormWindow::~FormWindow() {
  if (Fl_Tooltip::current() == this) Fl_Tooltip::current(nullptr);
  if (copyGc_ && fl_display) XFreeGC(fl_display, static_cast<GC>(copyGc_));
}

void FormWindow::SetTitles(const std::string& caption, const std::string& iconName) {
  std::string captionUtf8 = AnsiToUtf8(caption);
  std::string iconUtf8 = AnsiToUtf8(iconName);
  if (shownTitles_ && captionUtf8 == caption_ && iconUtf8 == iconName_) return;
  shownTitles_ = true;
  caption_ = std::move(captionUtf8);
  iconName_ = std::move(iconUtf8);
  // One call sets both: each of FLTK's title calls rewrites all four title properties.
  // Every property change would come back to the window as a PropertyNotify event of its
  // own, waking the loop four times a second while the clock runs; the window does not
  // listen to property changes while it makes its own. Fl_Window keeps both pointers; the
  // texts live here until the next change.
  const bool quiet = shown() && fl_display;
  long mask = 0;
  if (quiet) {
    if (eventMask_ < 0) {
      XWindowAttributes attributes;
      eventMask_ =
          XGetWindowAttributes(fl_display, fl_xid(this), &attributes) ? attributes.your_event_mask : 0;
    }
    mask = eventMask_;
    if (mask & PropertyChangeMask) XSelectInput(fl_display, fl_xid(this), mask & ~PropertyChangeMask);
  }
  Fl_Window::label(caption_.c_str(), iconName_.empty() ? nullptr : iconName_.c_str());
  if (quiet && (mask & PropertyChangeMask)) XSelectInput(fl_display, fl_xid(this), mask);
}

void FormWindow::SetHint(const std::string& hint, const Rect& area) {
  if (hint.empty()) {
    hints_[0].clear();
    hints_[1].clear();
    if (Fl_Tooltip::current() == this) Fl_Tooltip::current(nullptr);
    return;
  }
  hintSlot_ ^= 1;
  hints_[hintSlot_] = LiteralTooltip(hint);
  hintArea_ = area;
  EnterHintArea(hints_[hintSlot_].c_str());
}

void FormWindow::EnterHintArea(const char* text) {
  Fl_Tooltip::enter_area(this, hintArea_.left * scale_, hintArea_.top * scale_, hintArea_.width * scale_,
                         hintArea_.height * scale_, text);
}

void FormWindow::OnClose(Fl_Widget*, void* self) {
  // FLTK closes a window on Esc when no one takes the key; only the close box may end
  // the program.
  if (Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) return;
  static_cast<FormWindow*>(self)->form_.App().Terminate();
}

void FormWindow::DeliverMove(int x, int y) {
  // The same position twice (entering, then the motion that entered) is one movement.
  if (x == lastMoveX_ && y == lastMoveY_) return;
  lastMoveX_ = x;
  lastMoveY_ = y;
  form_.MouseMove(x, y);
  // FLTK took the tooltip away by itself (another window had it); the form's hint still
  // holds, so it comes back when the pointer moves.
  const std::string& hint = hints_[hintSlot_];
  if (!hint.empty() && Fl_Tooltip::current() != this) EnterHintArea(hint.c_str());
}

void FormWindow::hide() {
  hiding_ = true;
  Fl_Double_Window::hide();
  hiding_ = false;
}

bool FormWindow::IsDoubleClick() {
  const unsigned long time = fl_event_time;
  const int button = Fl::event_button();
  // FLTK counts every further quick press; here the second press is a double click and a
  // third one starts again.
  const bool dbl =
      Fl::event_clicks() % 2 == 1 && button == lastPressButton_ && time - lastPressTime_ <= kDoubleClickMs;
  lastPressTime_ = time;
  lastPressButton_ = button;
  if (dbl) lastPressButton_ = 0;
  return dbl;
}

int FormWindow::handle(int event) {
  const int x = ToForm(Fl::event_x()), y = ToForm(Fl::event_y());
  switch (event) {
    case FL_ENTER:
    case FL_MOVE:
    case FL_DRAG:
      DeliverMove(x, y);
      return 1;
    case FL_LEAVE:
      if (Fl_Tooltip::current() == this) Fl_Tooltip::current(nullptr);
      lastMoveX_ = lastMoveY_ = INT_MIN;
      if (!hiding_) form_.MouseLeave();
      return 1;
    case FL_PUSH: {
      const int b = Fl::event_button();
      if (b < 1 || b > 3) return 1;
      form_.MouseDown(ButtonOf(b), x, y, IsDoubleClick(), {Fl::event_shift() != 0, Fl::event_ctrl() != 0});
      return 1;
    }
    case FL_RELEASE: {
      const int b = Fl::event_button();
      if (b < 1 || b > 3) return 1;
      // A right release opens the form's pop-up menu from inside the form's own handling.
      form_.MouseUp(ButtonOf(b), x, y);
      return 1;
    }
    case FL_PASTE:
      form_.Paste(Utf8ToAnsi(Fl::event_text(), Fl::event_length()));
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_KEYUP:
      return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT:
      return HandleKey();
    default:
      return Fl_Double_Window::handle(event);
  }
}

int FormWindow::HandleKey() {
  const KeyMods mods{Fl::event_shift() != 0, Fl::event_ctrl() != 0};
  Key key = Key::Other;
  switch (Fl::event_key()) {
    case FL_Escape:
      key = Key::Escape;
      break;
    case FL_Tab:
      key = mods.shift ? Key::ShiftTab : Key::Tab;
      break;
    case FL_Enter:
    case FL_KP_Enter:
      key = Key::Enter;
      break;
    case ' ':
      key = Key::Space;
      break;
    case FL_BackSpace:
      key = Key::Backspace;
      break;
    case FL_Delete:
      key = Key::Delete;
      break;
    case FL_Insert:
      key = Key::Insert;
      break;
    case FL_Left:
      key = Key::Left;
      break;
    case FL_Right:
      key = Key::Right;
      break;
    case FL_Home:
      key = Key::Home;
      break;
    case FL_End:
      key = Key::End;
      break;
    case 'a':
    case 'c':
    case 'v':
    case 'x':
      // With Ctrl these are the edit commands; typed alone they are characters.
      if (mods.ctrl) {
        const int k = Fl::event_key();
        key = k == 'a' ? Key::A : k == 'c' ? Key::C : k == 'v' ? Key::V : Key::X;
      }
      break;
    default:
      break;
  }
  if (key != Key::Other) form_.KeyDown(key, mods);
  if (key == Key::Other || key == Key::Space) {
    // The typed character, if it has an 8-bit code: the form's texts are 8-bit.
    const char* text = Fl::event_text();
    const int n = Fl::event_length();
    if (n > 0 && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
      int len = 0;
      const unsigned cp = fl_utf8decode(text, text + n, &len);
      if (cp >= 0x20 && cp != 0x7F && cp < 0x100) form_.KeyChar(static_cast<char>(cp));
    }
  }
  // Every key is taken, so FLTK never turns Esc into a close request.
  return 1;
}

}  // namespace fw::fltk
