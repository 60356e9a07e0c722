#pragma once
// The controls without a window of their own: pictures, labels and shapes. Their parent
// paints them in creation order, below every windowed control.
#include <string>

#include "framework/canvas.h"
#include "framework/control.h"

namespace fw {

// A picture keeps its picture's size; its whole rectangle counts for hits and hints,
// transparent parts included.
class Picture : public Control {
 public:
  Picture(Form& form, std::string name, int left, int top, int width, int height, Xpm picture);
  Xpm GetPicture() const { return picture_; }
  void SetPicture(Xpm picture);
  bool Windowed() const override { return false; }
  void Paint(Canvas& canvas) override;

 private:
  Xpm picture_;
};

// An opaque label: it paints its own background. With auto-size it keeps its left edge
// and takes the width of its text.
class Label : public Control {
 public:
  Label(Form& form, Panel* parent, std::string name, Rect bounds, std::string caption, const Font& font,
        bool autoSize, Alignment align = Alignment::Left);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // No colour of its own means the parent's (the form's or the panel's).
  void SetColor(Color c);
  Color GetColor() const { return hasColor_ ? color_ : ParentColor(); }

  bool Windowed() const override { return false; }
  void Paint(Canvas& canvas) override;

 private:
  void AutoSize();
  std::string caption_;
  bool autoSize_;
  Alignment align_;
  bool hasColor_ = false;
  Color color_;
};

// A filled rectangle with an outline.
class Shape : public Control {
 public:
  Shape(Form& form, std::string name, Rect bounds, Color brush, Color pen);
  bool Windowed() const override { return false; }
  void Paint(Canvas& canvas) override;

 private:
  Color brush_, pen_;
};

}  // namespace fw
