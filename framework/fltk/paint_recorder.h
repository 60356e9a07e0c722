#pragma once
// A canvas that only notes what is drawn, so a repaint can be compared with an earlier one
// and, when it draws exactly the same, be copied from a composed picture instead of drawn.
#include <cstdint>
#include <vector>

#include "framework/canvas.h"

namespace fw::fltk {

class PaintRecorder : public Canvas {
 public:
  PaintRecorder();

  // Starts a new recording.
  void Clear();

  void PushClip(const Rect& r) override;
  void PopClip() override;
  void FillRect(const Rect& r, Color c) override;
  void DrawLine(int x1, int y1, int x2, int y2, Color c) override;
  void DrawPicture(Xpm picture, int x, int y) override;
  void DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) override;
  void DrawFocusRect(const Rect& r) override;

  // Draws what was recorded, in order. Texts are referenced, not copied: a replay belongs
  // to the repaint that recorded it.
  void Replay(Canvas& canvas) const;

  // Whether the recording may stand for its result: only fills, lines and pictures, whose
  // output depends on nothing but the recorded values (texts depend on fonts and strings
  // that change from second to second, and are not worth keeping).
  bool Composable() const { return composable_; }
  // A digest of the steps, so recordings that differ are told apart without comparing
  // them step by step.
  std::uint64_t Digest() const { return digest_; }

  struct Step {
    enum class Kind : unsigned char { PushClip, PopClip, Fill, Line, Picture, Text, Focus };
    Kind kind = Kind::PopClip;
    Rect rect;  // clip, fill, text box or focus rectangle; x1,y1,x2,y2 of a line
    Color color{};
    Xpm picture = nullptr;
    std::string_view text;
    Font font;
    Alignment align = Alignment::Left;
    bool operator==(const Step& o) const;
  };
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  void Add(Step::Kind kind, const Rect& r, Color c = {}, Xpm picture = nullptr);

  std::vector<Step> steps_;
  bool composable_ = true;
  std::uint64_t digest_ = 0;
};

}  // namespace fw::fltk
