/*
 * Each drawing call becomes one Step appended through Add, which also folds the step into a
 * running digest; text and focus steps clear the composable flag as well. Replay walks the steps
 * in recorded order and issues the same calls on another canvas. Clear has to come before each new
 * recording, since the steps, the digest and the flag otherwise build on the previous one.
 */
#include "framework/fltk/paint_recorder.h"

namespace fw::fltk {

namespace {
// A repaint of the form's usual damage draws a dozen steps; room for a whole-window one
// is made once, so recording never takes from the heap after the first repaints.
constexpr std::size_t kTypicalSteps = 128;
}  // namespace

PaintRecorder::PaintRecorder() {
  steps_.reserve(kTypicalSteps);
}

void PaintRecorder::Clear() {
  // The vector keeps its capacity, so the next recording reuses the same storage.
  steps_.clear();
  composable_ = true;
  digest_ = 0;
}

// Kind and rect count for every step, the other fields only where the kind uses them. Pictures are
// compared by pointer, so two copies of the same picture differ, while texts are compared by their
// characters.
bool PaintRecorder::Step::operator==(const Step& o) const {
  if (kind != o.kind || rect != o.rect) return false;
  switch (kind) {
    case Kind::PushClip:
    case Kind::PopClip:
    case Kind::Focus:
      return true;
    case Kind::Fill:
    case Kind::Line:
      return color == o.color;
    case Kind::Picture:
      return picture == o.picture;
    case Kind::Text:
      return text == o.text && font == o.font && align == o.align;
  }
  return false;
}

void PaintRecorder::Add(Step::Kind kind, const Rect& r, Color c, Xpm picture) {
  Step& s = steps_.emplace_back();
  s.kind = kind;
  s.rect = r;
  s.color = c;
  s.picture = picture;
  // Mixes what decides a composable step's pixels (texts and focus frames never compose).
  auto mix = [this](std::uint64_t v) { digest_ = (digest_ ^ v) * 0x100000001b3ull; };
  // Multiplying after each XOR makes order count: the same steps in another sequence generally
  // give another digest. Equal digests are no proof of equal steps; that takes operator==.
  mix(static_cast<std::uint64_t>(kind));
  // Going through uint32_t keeps a negative left from sign-extending into top's half: left -1 and
  // top 2 give 0x00000002FFFFFFFF.
  mix(static_cast<std::uint32_t>(r.left) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.top))
                                               << 32);
  mix(static_cast<std::uint32_t>(r.width) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.height))
                                                << 32);
  mix(static_cast<std::uint64_t>(c.r) | c.g << 8 | c.b << 16);
  mix(reinterpret_cast<std::uintptr_t>(picture));
}

void PaintRecorder::PushClip(const Rect& r) {
  Add(Step::Kind::PushClip, r);
}

void PaintRecorder::PopClip() {
  Add(Step::Kind::PopClip, {});
}

void PaintRecorder::FillRect(const Rect& r, Color c) {
  Add(Step::Kind::Fill, r, c);
}

void PaintRecorder::DrawLine(int x1, int y1, int x2, int y2, Color c) {
  Add(Step::Kind::Line, {x1, y1, x2, y2}, c);  // the two end points, not a rectangle
}

void PaintRecorder::DrawPicture(Xpm picture, int x, int y) {
  Add(Step::Kind::Picture, {x, y, 0, 0}, {}, picture);
}

void PaintRecorder::DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) {
  Add(Step::Kind::Text, box);
  // Only the view is stored, so the characters must outlive any replay or comparison of this step.
  steps_.back().text = text;
  steps_.back().font = font;
  steps_.back().align = align;
  composable_ = false;
}

void PaintRecorder::DrawFocusRect(const Rect& r) {
  Add(Step::Kind::Focus, r);
  composable_ = false;
}

void PaintRecorder::Replay(Canvas& canvas) const {
  for (const Step& s : steps_) {
    switch (s.kind) {
      case Step::Kind::PushClip:
        canvas.PushClip(s.rect);
        break;
      case Step::Kind::PopClip:
        canvas.PopClip();
        break;
      case Step::Kind::Fill:
        canvas.FillRect(s.rect, s.color);
        break;
      case Step::Kind::Line:
        canvas.DrawLine(s.rect.left, s.rect.top, s.rect.width, s.rect.height, s.color);
        break;
      case Step::Kind::Picture:
        canvas.DrawPicture(s.picture, s.rect.left, s.rect.top);
        break;
      case Step::Kind::Text:
        canvas.DrawText(s.rect, s.text, s.font, s.align);
        break;
      case Step::Kind::Focus:
        canvas.DrawFocusRect(s.rect);
        break;
    }
  }
}

}  // namespace fw::fltk
