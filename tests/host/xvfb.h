// A private X server for a test: Xvfb on a display number it picks itself, stopped at the end.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <string>

namespace host_test {

class Xvfb {
 public:
  // Starts Xvfb with one screen of the given size; false with a reason when it cannot start.
  // overTcp: it also takes connections over TCP from this machine, as from another (TcpDisplay).
  bool Start(int width, int height, std::string& error, bool overTcp = false);
  // Stops the server now (the end of the object does it too).
  void Stop();
  ~Xvfb() { Stop(); }
  const std::string& Display() const { return display_; }
  std::string TcpDisplay() const { return "127.0.0.1" + display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Makes the X screen of c width x height pixels (RandR), as when a monitor is unplugged: Xvfb allows
// it once its outputs are switched off. False when the server cannot.
bool ResizeXScreen(xcb_connection_t* c, uint16_t width, uint16_t height);

}  // namespace host_test
