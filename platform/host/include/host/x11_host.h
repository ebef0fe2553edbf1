// The X11 host: the Vantry screen in one window of the user's X session. Pixels go out through
// MIT-SHM when the server offers it (else in put-image strips), scaled by a whole number for
// high-resolution screens; pointer, wheel, keyboard and focus come in; file drags from other programs
// (XDND) become the file drag-over query and the file drop message (host/file_drop.h).
// docs/x11-host.md describes what it does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/host.h"
#include "vantry/other_windows.h"

namespace host {

class X11Host : public vantry::Host {
 public:
  // Opens the display, creates and maps the window; nullptr with a message in error when it cannot.
  static std::unique_ptr<X11Host> Open(const HostOptions& options, std::string& error);
  // Whether Open would find a display that suits it.
  static bool Probe(const std::string& display, std::string& error);
  ~X11Host() override;
  X11Host(const X11Host&) = delete;
  X11Host& operator=(const X11Host&) = delete;

  vantry::Size ScreenSize() override;
  // Desktop mode: each monitor's part of the window manager's work area; empty in the single window.
  std::vector<gpi::Rect> WorkAreas() override;
  uint32_t Now() override;
  void WaitForInput(int32_t timeoutMs) override;
  void Wake() override;
  void ScreenChanged(const gpi::Region& damage) override;
  // At scale 1 the engine paints straight into the picture's memory (the shared segment when the
  // server attaches it): updates only send.
  std::shared_ptr<uint32_t[]> ScreenPels(vantry::Size size) override;
  // Waits until the server has read what was sent from the engine's pels there.
  void BeforeScreenWrite(const gpi::Rect& area) override;
  // The Vantry pointer's shape becomes the X cursor over the window (an invisible one when hidden).
  void PointerChanged() override;
  // Desktop mode: the desktop's other programs' windows; nullptr on the single-window screen.
  vantry::OtherWindows* Others() override;
  // False in desktop mode, where the user's desktop shows instead of Vantry's.
  bool ShowsDesktop() override;

  // For tests and tools.
  uint32_t XWindow() const;  // the single-window screen's window; 0 in desktop mode
  // Desktop mode: the X window that shows a top-level Vantry window; 0 when it has none.
  uint32_t XWindowOf(vantry::Hwnd hwnd) const;
  int Scale() const;
  bool UsesSharedMemory() const;

 private:
  struct Impl;
  explicit X11Host(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
