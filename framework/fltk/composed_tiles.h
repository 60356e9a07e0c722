#pragma once
// Small parts of the window as they were last composed, kept as X pixmaps with the steps
// that drew them. The beacon turns through eight frames over the same background and car,
// and the traffic lights switch between two pictures: once each state has been composed,
// repainting it is a single copy instead of masked picture draws, each of which sends a
// clip mask to the X server and takes it back.
#include <cstdint>
#include <vector>

#include "framework/fltk/paint_recorder.h"

namespace fw::fltk {

class ComposedTiles {
 public:
  // Larger areas are repainted by drawing; they are rare (showing, the view changing).
  static constexpr int kMaxPixels = 96 * 64;
  static constexpr std::size_t kCapacity = 24;

  // Tiles of a scaled window hold each of the form's pixels as scale x scale pixels.
  explicit ComposedTiles(int scale = 1);
  ~ComposedTiles();
  ComposedTiles(const ComposedTiles&) = delete;
  ComposedTiles& operator=(const ComposedTiles&) = delete;

  static bool Worth(const Rect& area, const PaintRecorder& steps) {
    return steps.Composable() && area.width * area.height <= kMaxPixels;
  }
  // The pixmap that shows exactly what `steps` draw in `area`, or 0 when none is kept.
  unsigned long Find(const Rect& area, const PaintRecorder& steps);
  // Keeps `steps` for `area` and returns the pixmap, of the area's scaled size, to compose them
  // into; the least recently used tile makes room. Call while FLTK draws (it creates the
  // pixmap for the window's screen). Returns 0 if no pixmap could be made.
  unsigned long Make(const Rect& area, const PaintRecorder& steps);
  // Forgets every tile and frees its pixmap.
  void Clear();

 private:
  struct Tile {
    Rect area;
    std::uint64_t digest = 0;
    std::vector<PaintRecorder::Step> steps;
    unsigned long pixmap = 0;
    std::uint64_t used = 0;
  };
  std::vector<Tile> tiles_;
  std::uint64_t clock_ = 0;
  int scale_;
};

}  // namespace fw::fltk
