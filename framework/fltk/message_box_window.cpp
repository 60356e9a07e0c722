/*
 * Shows a message in a fixed-size window with an optional icon and an OK button, and runs FLTK's
 * loop until it ends. The constructor does the whole layout in screen pixels, and drawing only
 * reads the positions it stored. The button, the close box, Enter and Esc all lead to Close, whose
 * flag ends the loop in Show.
 */
#include "framework/fltk/message_box_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/application.h"
#include "framework/fltk/display.h"
#include "framework/fltk/font_table.h"
#include "framework/geometry.h"

namespace fw::fltk {

namespace {

constexpr int kDesignMargin = 12;
constexpr int kDesignIcon = 32;
constexpr int kDesignButtonW = 75, kDesignButtonH = 23;

// Begins with one empty line, so an empty text still takes up a line's height. "a\r\nb" gives "a"
// and "b", and a newline at the end adds an empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back().push_back(c);
  }
  return lines;
}

class MessageBoxWindow : public Fl_Double_Window {
 public:
  // The box's design is in its own pixels; on a scaled desktop each is scale x scale.
  MessageBoxWindow(const std::string& text, const std::string& caption, unsigned flags, int scale)
      : Fl_Double_Window(100, 100), flags_(flags), scale_(scale) {
    for (const std::string& line : SplitLines(text)) lines_.push_back(AnsiToUtf8(line));
    // The height is scaled once here, 11 becoming 22 at scale 2, so later uses of font_ must not
    // pass it through S again.
    font_.pixelHeight *= scale;
    const int margin = S(kDesignMargin), iconSize = S(kDesignIcon);
    const int buttonW = S(kDesignButtonW), buttonH = S(kDesignButtonH);
    FontTable& fonts = FontTable::Instance();
    // fl_height and fl_width measure whichever font is current, so the selection comes before
    // both.
    fonts.Select(font_);
    lineHeight_ = fl_height();
    int textWidth = 0;
    for (const std::string& line : lines_)
      textWidth = std::max(
          textWidth, static_cast<int>(std::lround(fl_width(line.data(), static_cast<int>(line.size())))));
    const bool icon = HasIcon();
    textLeft_ = margin + (icon ? iconSize + margin : 0);
    const int textHeight = static_cast<int>(lines_.size()) * lineHeight_;
    const int bodyHeight = std::max(icon ? iconSize : 0, textHeight);
    textTop_ = margin + (bodyHeight - textHeight) / 2;
    // A short text never makes the box narrower than the button and its margins, 75 + 24 = 99
    // pixels at scale 1.
    const int width = std::max(textLeft_ + textWidth + margin, buttonW + 2 * margin);
    const int buttonTop = margin + bodyHeight + margin;
    const int height = buttonTop + buttonH + margin;
    size(width, height);
    // The window is still FLTK's current group until end() is called, so the button becomes its
    // child and is deleted with it.
    ok_ = new Fl_Button((width - buttonW) / 2, buttonTop, buttonW, buttonH, "OK");
    ok_->labelfont(fonts.Slot(font_.family, false));
    ok_->labelsize(font_.pixelHeight);
    ok_->callback(OnClose, this);
    end();
    color(fl_rgb_color(192, 192, 192));
    xclass(kMessageBoxClass);
    // The converted caption is a temporary, so the window has to take a copy; label() would keep
    // only the pointer.
    copy_label(AnsiToUtf8(caption).c_str());
    size_range(width, height, width, height);
    callback(OnClose, this);
    // Owned by no window: the box is placed at the screen's centre, as such boxes are.
    int sx, sy, sw, sh;
    OpenDisplay();
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    // A box larger than the screen starts at the screen's left or top edge instead of beyond it.
    position(sx + std::max(0, (sw - width) / 2), sy + std::max(0, (sh - height) / 2));
  }

  bool Closed() const { return closed_; }

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape) {
        Close();
        return 1;
      }
    }
    return Fl_Double_Window::handle(event);
  }

  void draw() override {
    // The base class paints the background and the button, so it goes first; called later, it
    // would cover the icon and the text.
    Fl_Double_Window::draw();
    if (flags_ & MB_ICONERROR)
      DrawErrorIcon(S(kDesignMargin), S(kDesignMargin));
    else if (flags_ & MB_ICONINFORMATION)
      DrawInformationIcon(S(kDesignMargin), S(kDesignMargin));
    FontTable::Instance().Select(font_);
    fl_color(FL_BLACK);
    // fl_draw places text by its baseline, so each line's top is moved down by the ascent: with a
    // height of 13 and a descent of 3, by 10 pixels.
    const int ascent = fl_height() - fl_descent();
    for (std::size_t n = 0; n < lines_.size(); ++n)
      fl_draw(lines_[n].data(), static_cast<int>(lines_[n].size()), textLeft_,
              textTop_ + static_cast<int>(n) * lineHeight_ + ascent);
  }

 private:
  static void OnClose(Fl_Widget*, void* self) { static_cast<MessageBoxWindow*>(self)->Close(); }

  // Only hides the window; the object belongs to Show, which may still be inside its loop.
  void Close() {
    closed_ = true;
    hide();
  }

  // Tests the same two flags as draw, so room is reserved exactly when an icon is painted.
  bool HasIcon() const { return flags_ & (MB_ICONERROR | MB_ICONINFORMATION); }
  int S(int v) const { return v * scale_; }

  // A red disc with a white cross: the stop sign of error boxes.
  void DrawErrorIcon(int x, int y) const {
    const int icon = S(kDesignIcon);
    fl_color(fl_rgb_color(255, 0, 0));
    fl_pie(x, y, icon, icon, 0, 360);
    fl_color(fl_rgb_color(128, 0, 0));
    fl_arc(x, y, icon, icon, 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, S(3));
    fl_line(x + S(10), y + S(10), x + S(21), y + S(21));
    fl_line(x + S(21), y + S(10), x + S(10), y + S(21));
    // The line style is FLTK's global state; without the reset, later lines would be drawn thick
    // as well.
    fl_line_style(0);
  }

  // A white disc with a blue "i": the information sign.
  void DrawInformationIcon(int x, int y) const {
    const int icon = S(kDesignIcon);
    fl_color(FL_WHITE);
    fl_pie(x, y, icon, icon, 0, 360);
    fl_color(fl_rgb_color(0, 0, 128));
    fl_arc(x, y, icon, icon, 0, 360);
    fl_color(fl_rgb_color(0, 0, 255));
    fl_rectf(x + S(14), y + S(6), S(4), S(4));    // the dot
    fl_rectf(x + S(14), y + S(12), S(4), S(13));  // the stem
    fl_rectf(x + S(12), y + S(12), S(2), S(2));   // the upper serif
    fl_rectf(x + S(12), y + S(23), S(8), S(2));   // the foot
  }

  unsigned flags_;
  int scale_;
  Font font_;  // the default, "MS Sans Serif" 11 pixels regular, at the box's scale
  std::vector<std::string> lines_;
  int lineHeight_ = 0;
  int textLeft_ = 0, textTop_ = 0;
  Fl_Button* ok_ = nullptr;
  bool closed_ = false;
};

}  // namespace

int FltkMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
  MessageBoxWindow box(text, caption, flags, scale_);
  box.show();
  // A quit request ends the box as well, as the platform's boxes end at a quit message.
  while (!box.Closed() && box.shown() && !(app_ && app_->Terminated())) Fl::wait(1e20);
  // After a quit request the box may still be on the screen, as nothing has called Close.
  box.hide();
  // The caller may not return to the loop soon, so the hiding is sent to the display now.
  Fl::flush();
  return IDOK;
}

}  // namespace fw::fltk
