// The host window's picture: the Vantry screen scaled by a whole number, kept on our side so that
// exposed parts can be sent again without asking the engine. Pixels reach the server through a
// MIT-SHM segment when the server can attach it, else through put-image requests in strips that fit
// the maximum request size.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <vector>

#include "gpi/gpi.h"

namespace host::x11 {

class ScreenImage {
 public:
  // The MIT-SHM extension's data should have been asked for (Ask) before: nothing here waits for
  // the server until the first picture goes out.
  static void Ask(xcb_connection_t* c);
  ScreenImage(xcb_connection_t* c, xcb_window_t window, uint8_t depth, bool trySharedMemory);
  ~ScreenImage();
  ScreenImage(const ScreenImage&) = delete;
  ScreenImage& operator=(const ScreenImage&) = delete;

  // A new size; the picture is black until updated.
  void Resize(gpi::Size screen, int scale);
  gpi::Size ScreenSize() const { return screen_; }
  // Copies the damaged parts of the surface (Vantry coordinates) into the picture and sends them.
  void Update(const gpi::Surface& surface, const gpi::Region& damage);
  // Sends a part of the window (window pixels, y downward) again.
  void Resend(int32_t x, int32_t y, int32_t width, int32_t height);
  bool SharedMemory() {
    Settle();
    return shmSeg_ != 0;
  }

 private:
  struct Box {
    int32_t x, y, w, h;  // window pixels
  };
  void Allocate();
  // Reads the server's answer to the segment's attach, asked for without waiting; without it the
  // picture is kept here and sent by put-image requests.
  void Settle();
  void Release();
  void Send(const Box& b);
  void WaitForServer();  // the server has read the segment
  uint32_t* Pixels() { return shmAddr_ ? static_cast<uint32_t*>(shmAddr_) : local_.data(); }

  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_gcontext_t gc_;
  uint8_t depth_;
  bool shmWanted_;
  gpi::Size screen_;
  int scale_ = 1;
  int32_t width_ = 0, height_ = 0;  // window pixels
  std::vector<uint32_t> local_;
  xcb_shm_seg_t shmSeg_ = 0;
  void* shmAddr_ = nullptr;
  int shmId_ = -1;
  bool attachPending_ = false;
  bool versionOk_ = false;
  xcb_shm_query_version_cookie_t versionCookie_{};
  xcb_void_cookie_t attachCookie_{};
  bool serverReading_ = false;
  xcb_get_input_focus_cookie_t sync_{};
  std::vector<uint32_t> strip_;
};

}  // namespace host::x11
