#pragma once
#include "framework/control.h"

namespace fw {

enum class Bevel { bvNone, bvRaised };

// A windowed container with a sunken 2-pixel border and an optional 1-pixel inner bevel
// drawn just inside it. Children laid out to fill the inside follow the bevel.
class Panel : public Control {
 public:
  Panel(Form& form, std::string name, Rect bounds, Color color);

  Color GetColor() const { return color_; }
  void SetColor(Color c);
  Bevel BevelInner() const { return bevelInner_; }
  // Lays the panel out again and repaints it; setting the value it has does nothing.
  void SetBevelInner(Bevel b);
  // The area the children fill, in form client coordinates.
  Rect InnerRect() const;
  // Children that fill the inside are resized with it.
  void AlignClient(Control& child);

  bool Windowed() const override { return true; }
  void Paint(Canvas& canvas) override;

 private:
  void Layout();
  Color color_;
  Bevel bevelInner_ = Bevel::bvNone;
  Control* clientChild_ = nullptr;
};

}  // namespace fw
