// The host window's picture: the Vantry screen scaled by a whole number, kept on our side so that
// exposed parts can be sent again without asking the engine; at scale 1 the engine's screen paints
// straight into it. Pixels reach the server through a MIT-SHM segment when the server can attach
// it, else through put-image requests in strips that fit the maximum request size.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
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
  // At scale 1, the picture's memory for the engine's screen to paint into, once per size (it is
  // zero-filled only until painted); nullptr when the picture is scaled or already lent. Updates
  // of a surface in it only send: nothing is copied.
  std::shared_ptr<uint32_t[]> Lend();
  bool Lent() const { return lent_; }
  // Copies the damaged parts of the surface (Vantry coordinates) into the picture and sends them.
  void Update(const gpi::Surface& surface, const gpi::Region& damage);
  // Sends a part of the window (window pixels, y downward) again.
  void Resend(int32_t x, int32_t y, int32_t width, int32_t height);
  // True when the server may still be reading lent memory: its owner must wait (WaitForServer)
  // before it changes pels there.
  bool ServerReadsLent() const { return lent_ && serverReading_; }
  void WaitForServer();  // the server has read the segment
  bool SharedMemory() {
    Settle();
    return shmSeg_ != 0;
  }

 private:
  struct Box {
    int32_t x, y, w, h;  // window pixels
  };
  // The picture's pels: a segment mapped here (which the server attaches when it can) or ordinary
  // memory. Shared with the engine's screen surface when lent; unmapped when the last holder goes.
  struct Memory {
    uint32_t* pels = nullptr;
    bool segment = false;
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory();
  };
  void Allocate();
  // Reads the server's answer to the segment's attach, asked for without waiting; without it the
  // picture is sent by put-image requests from the same memory, so that its pels stay.
  void Settle();
  void Release();
  // Copies the surface's pels of r (Vantry coordinates) into the picture, scaled.
  void Copy(const gpi::Surface& surface, const gpi::Rect& r);
  void Send(const Box& b);
  // After a batch sent through the segment: a reply to this tells that the server has read it.
  void MarkSent();
  uint32_t* Pixels() { return memory_ ? memory_->pels : nullptr; }

  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_gcontext_t gc_;
  uint8_t depth_;
  bool shmWanted_;
  gpi::Size screen_;
  int scale_ = 1;
  int32_t width_ = 0, height_ = 0;  // window pixels
  std::shared_ptr<Memory> memory_;
  bool lent_ = false;
  xcb_shm_seg_t shmSeg_ = 0;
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
