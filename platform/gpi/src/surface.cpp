/*
 * Holds a rectangle of 32-bit pels, either in memory of its own or in a buffer lent through a
 * shared_ptr. The deleter of pixels_ tells the two apart, so the rest of the code need not.
 * Copying always gives the copy its own memory. At, Set and Fill clip to the bounds.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gpi/gpi.h"

namespace gpi {

// Dropping lent also empties it, so the same deleter later frees calloc memory correctly after a
// Resize.
void Surface::Free::operator()(uint32_t* p) {
  if (lent) lent.reset();
  else std::free(p);
}

Surface::Surface(int32_t width, int32_t height, Color fill) { Resize(width, height, fill); }

Surface::Surface(const Surface& other) { *this = other; }

Surface& Surface::operator=(const Surface& other) {
  if (this == &other) return *this;
  Resize(other.width_, other.height_);
  if (Count() > 0) std::memcpy(pixels_.get(), other.pixels_.get(), Count() * sizeof(uint32_t));
  return *this;
}

void Surface::Resize(int32_t width, int32_t height, Color fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.reset();
  if (Count() == 0) return;
  // calloc already zeroes the pels, so only another fill value needs a pass.
  pixels_.reset(static_cast<uint32_t*>(std::calloc(Count(), sizeof(uint32_t))));
  if (!pixels_) throw std::bad_alloc();
  if (fill != 0) std::fill_n(pixels_.get(), Count(), fill);
}

// Draws straight into the lent buffer, which must hold width * height pels; its length cannot be
// checked here.
void Surface::Resize(int32_t width, int32_t height, std::shared_ptr<uint32_t[]> pels) {
  if (!pels || width <= 0 || height <= 0) {
    Resize(width, height);
    return;
  }
  width_ = width;
  height_ = height;
  // Read before pels is moved into the deleter.
  uint32_t* const at = pels.get();
  pixels_ = std::unique_ptr<uint32_t[], Free>(at, Free{std::move(pels)});
}

Color Surface::At(Point p) const { return Bounds().Contains(p) ? Row(p.y)[p.x] : 0; }

void Surface::Set(Point p, Color c) {
  if (Bounds().Contains(p)) Row(p.y)[p.x] = c;
}

void Surface::Fill(const Rect& r, Color c) {
  const Rect f = Intersect(r, Bounds());
  if (f.Empty()) return;
  // One row is filled, the rest copied from it: the C library's copy moves many pels an
  // instruction where a loop of stores moves one, and the desktop's background is a whole screen.
  const size_t n = static_cast<size_t>(f.xRight - f.xLeft);
  uint32_t* first = Row(f.yBottom) + f.xLeft;
  constexpr size_t kSeed = 16;
  std::fill_n(first, std::min(n, kSeed), c);
  // The filled part doubles each time: for 100 pels it grows 16, 32, 64, 100. Copying at most
  // `done` pels keeps source and destination apart.
  for (size_t done = std::min(n, kSeed); done < n;) {
    const size_t more = std::min(done, n - done);
    std::memcpy(first + done, first, more * sizeof(uint32_t));
    done += more;
  }
  for (int32_t y = f.yBottom + 1; y < f.yTop; ++y) std::memcpy(Row(y) + f.xLeft, first, n * sizeof(uint32_t));
}

}  // namespace gpi
