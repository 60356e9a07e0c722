#include "framework/fltk/composed_tiles.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>

namespace fw::fltk {

ComposedTiles::ComposedTiles(int scale) : scale_(scale) {
  tiles_.reserve(kCapacity);
}

ComposedTiles::~ComposedTiles() {
  Clear();
}

void ComposedTiles::Clear() {
  if (fl_display)
    for (const Tile& t : tiles_)
      if (t.pixmap) fl_delete_offscreen(t.pixmap);
  tiles_.clear();
}

unsigned long ComposedTiles::Find(const Rect& area, const PaintRecorder& steps) {
  for (Tile& t : tiles_) {
    if (t.digest != steps.Digest() || t.area != area || t.steps != steps.Steps()) continue;
    t.used = ++clock_;
    return t.pixmap;
  }
  return 0;
}

unsigned long ComposedTiles::Make(const Rect& area, const PaintRecorder& steps) {
  if (!fl_display || !fl_window) return 0;
  Tile* tile = nullptr;
  if (tiles_.size() < kCapacity) {
    tile = &tiles_.emplace_back();
  } else {
    tile = &*std::min_element(tiles_.begin(), tiles_.end(),
                              [](const Tile& a, const Tile& b) { return a.used < b.used; });
    // A pixmap of the same size is drawn over; only a different size needs a new one.
    if (tile->pixmap && (tile->area.width != area.width || tile->area.height != area.height)) {
      fl_delete_offscreen(tile->pixmap);
      tile->pixmap = 0;
    }
  }
  if (!tile->pixmap) tile->pixmap = fl_create_offscreen(area.width * scale_, area.height * scale_);
  tile->area = area;
  tile->digest = steps.Digest();
  tile->steps = steps.Steps();  // the vector's room is kept, so a reused tile takes no heap
  tile->used = ++clock_;
  return tile->pixmap;
}

}  // namespace fw::fltk
