#include "framework/canvas.h"

namespace fw {

void DrawEdge(Canvas& c, const Rect& r, bool raised, int width) {
  // Two rings: the outer one highlight against dark shadow, the inner one button-face light
  // against shadow, so the edge reads as raised or sunken.
  const Color outerLight = raised ? clBtnHighlight : clBtnShadow;
  const Color outerDark = raised ? clDkShadow : clBtnHighlight;
  const Color innerLight = raised ? clBtnFace : clDkShadow;
  const Color innerDark = raised ? clBtnShadow : clBtnFace;
  auto ring = [&](const Rect& q, Color light, Color dark) {
    c.DrawLine(q.left, q.top, q.Right() - 2, q.top, light);
    c.DrawLine(q.left, q.top, q.left, q.Bottom() - 2, light);
    c.DrawLine(q.left, q.Bottom() - 1, q.Right() - 1, q.Bottom() - 1, dark);
    c.DrawLine(q.Right() - 1, q.top, q.Right() - 1, q.Bottom() - 1, dark);
  };
  if (width == 1) {
    ring(r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight);
    return;
  }
  ring(r, outerLight, outerDark);
  ring(r.Inset(1), innerLight, innerDark);
}

}  // namespace fw
