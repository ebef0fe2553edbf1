#include "x11_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "xcb_util.h"

namespace host::x11 {

void ScreenImage::Ask(xcb_connection_t* c) { xcb_prefetch_extension_data(c, &xcb_shm_id); }

ScreenImage::ScreenImage(xcb_connection_t* c, xcb_window_t window, uint8_t depth, bool trySharedMemory)
    : c_(c), window_(window), gc_(xcb_generate_id(c)), depth_(depth), shmWanted_(trySharedMemory) {
  uint32_t noExposures = 0;
  xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  if (shmWanted_) {
    // A request of an extension the server lacks would close the connection.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    shmWanted_ = ext && ext->present;
  }
  if (shmWanted_) versionCookie_ = xcb_shm_query_version(c_);
}

ScreenImage::~ScreenImage() {
  Release();
  if (versionCookie_.sequence) xcb_discard_reply(c_, versionCookie_.sequence);
  xcb_free_gc(c_, gc_);
}

ScreenImage::Memory::~Memory() {
  if (segment) shmdt(pels);
  else std::free(pels);
}

void ScreenImage::Release() {
  Settle();
  WaitForServer();
  if (shmSeg_) {
    xcb_shm_detach(c_, shmSeg_);
    // The server must have let go before the memory goes.
    XPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    shmSeg_ = 0;
  }
  // Unmapped now, or when the engine's screen lets go of it too.
  memory_.reset();
  lent_ = false;
}

void ScreenImage::Allocate() {
  const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
  if (bytes == 0) return;
  auto memory = std::make_shared<Memory>();
  if (shmWanted_) {
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* addr = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (addr != reinterpret_cast<void*>(-1)) {
      // The answer is read when the picture is first needed (Settle): by then a later request's
      // answer has come, and the check waits for nothing. A new segment comes zero-filled (shmget):
      // its pages are touched only where painted.
      memory->pels = static_cast<uint32_t*>(addr);
      memory->segment = true;
      memory_ = std::move(memory);
      shmSeg_ = xcb_generate_id(c_);
      shmId_ = id;
      attachCookie_ = xcb_shm_attach_checked(c_, shmSeg_, static_cast<uint32_t>(id), 0);
      attachPending_ = true;
      return;
    }
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
  }
  memory->pels = static_cast<uint32_t*>(std::calloc(bytes / 4, 4));
  if (!memory->pels) throw std::bad_alloc();
  memory_ = std::move(memory);
}

void ScreenImage::Settle() {
  if (!attachPending_) return;
  attachPending_ = false;
  if (versionCookie_.sequence)
    versionOk_ = XPtr<xcb_shm_query_version_reply_t>(
                     xcb_shm_query_version_reply(c_, std::exchange(versionCookie_, {}), nullptr)) != nullptr;
  XPtr<xcb_generic_error_t> err(xcb_request_check(c_, attachCookie_));
  // Marked for removal now that the server has it; it goes when both sides have detached.
  shmctl(shmId_, IPC_RMID, nullptr);
  shmId_ = -1;
  if (versionOk_ && !err) return;
  if (!err) xcb_shm_detach(c_, shmSeg_);  // attached, though the server would not say its version
  // The segment stays mapped here as the picture's memory: the engine may be painting into it, and
  // what it painted stays.
  shmSeg_ = 0;
  shmWanted_ = false;  // a server on another machine: not again
}

void ScreenImage::Resize(gpi::Size screen, int scale) {
  Release();
  screen_ = screen;
  scale_ = std::max(1, scale);
  width_ = screen.cx * scale_;
  height_ = screen.cy * scale_;
  Allocate();
}

std::shared_ptr<uint32_t[]> ScreenImage::Lend() {
  if (scale_ != 1 || !memory_ || lent_) return nullptr;
  lent_ = true;
  return std::shared_ptr<uint32_t[]>(memory_, memory_->pels);
}

void ScreenImage::WaitForServer() {
  if (!serverReading_) return;
  XPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, sync_, nullptr));
  serverReading_ = false;
}

void ScreenImage::MarkSent() {
  if (!shmSeg_) return;  // put-image requests carry their pels
  // One reply a batch: an earlier one nobody waited for is not kept.
  if (serverReading_) xcb_discard_reply(c_, sync_.sequence);
  sync_ = xcb_get_input_focus(c_);
  serverReading_ = true;
}

void ScreenImage::Update(const gpi::Surface& surface, const gpi::Region& damage) {
  // The host resizes the picture to the surface first; anything else is a stale damage.
  if (width_ == 0 || height_ == 0 || surface.Width() != screen_.cx || surface.Height() != screen_.cy) return;
  Settle();
  // A surface in the picture's own memory (Lend) was painted there: only the boxes go out, and the
  // engine's next paint waits for the server (ServerReadsLent), not this.
  const bool inPlace = surface.Pixels().data() == Pixels();
  if (!inPlace) WaitForServer();
  const gpi::Rect bounds = surface.Bounds();
  std::vector<Box> boxes;
  for (const gpi::Rect& dr : damage.Rects()) {
    gpi::Rect r = gpi::Intersect(dr, bounds);
    if (r.Empty()) continue;
    if (!inPlace) Copy(surface, r);
    // Memory rows run from the top: Vantry line y is row Height - 1 - y.
    boxes.push_back({r.xLeft * scale_, (surface.Height() - r.yTop) * scale_, r.Width() * scale_, r.Height() * scale_});
  }
  for (const Box& b : boxes) Send(b);
  if (!boxes.empty()) MarkSent();
  xcb_flush(c_);
}

void ScreenImage::Copy(const gpi::Surface& surface, const gpi::Rect& r) {
  uint32_t* const dst = Pixels();
  for (int32_t y = r.yTop - 1; y >= r.yBottom; --y) {  // memory order: the top row first
    const uint32_t* s = surface.Row(y);
    uint32_t* d = dst + static_cast<size_t>(surface.Height() - 1 - y) * scale_ * width_;
    if (scale_ == 1) {
      std::copy(s + r.xLeft, s + r.xRight, d + r.xLeft);
      continue;
    }
    for (int32_t x = r.xLeft; x < r.xRight; ++x) std::fill_n(d + x * scale_, scale_, s[x]);
    for (int k = 1; k < scale_; ++k)
      std::copy(d + r.xLeft * scale_, d + r.xRight * scale_, d + static_cast<size_t>(k) * width_ + r.xLeft * scale_);
  }
}

void ScreenImage::Resend(int32_t x, int32_t y, int32_t width, int32_t height) {
  int32_t x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (x1 <= x || y1 <= y) return;
  Settle();
  Send({x, y, x1 - x, y1 - y});
  MarkSent();
  xcb_flush(c_);
}

void ScreenImage::Send(const Box& b) {
  if (shmSeg_) {
    xcb_shm_put_image(c_, window_, gc_, static_cast<uint16_t>(width_), static_cast<uint16_t>(height_),
                      static_cast<uint16_t>(b.x), static_cast<uint16_t>(b.y), static_cast<uint16_t>(b.w),
                      static_cast<uint16_t>(b.h), static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), depth_,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shmSeg_, 0);
    return;
  }
  // Strips of whole rows that fit one request (the length is counted in 4-byte units).
  const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c_)) * 4 - 64;
  const int32_t rowsPerStrip = std::max<int32_t>(1, static_cast<int32_t>(maxBytes / (static_cast<size_t>(b.w) * 4)));
  const uint32_t* px = Pixels();
  for (int32_t y = b.y; y < b.y + b.h; y += rowsPerStrip) {
    int32_t rows = std::min(rowsPerStrip, b.y + b.h - y);
    strip_.resize(static_cast<size_t>(rows) * b.w);
    for (int32_t i = 0; i < rows; ++i)
      std::copy_n(px + static_cast<size_t>(y + i) * width_ + b.x, b.w, strip_.data() + static_cast<size_t>(i) * b.w);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(b.w), static_cast<uint16_t>(rows),
                  static_cast<int16_t>(b.x), static_cast<int16_t>(y), 0, depth_,
                  static_cast<uint32_t>(strip_.size() * 4), reinterpret_cast<const uint8_t*>(strip_.data()));
  }
}

}  // namespace host::x11
