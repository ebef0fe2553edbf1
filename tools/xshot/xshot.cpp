// xshot FILE.png: writes the whole screen of $DISPLAY as a PNG file (24-bit true-colour screens).
// Exit status: 0 written, 1 no display or the picture could not be read or written, 2 bad usage.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "automation/automation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xshot FILE.png\n");
    return 2;
  }
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  if (xcb_connection_has_error(c.get())) {
    std::fprintf(stderr, "xshot: cannot open the X display\n");
    return 1;
  }
  const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
  const int w = s->width_in_pixels, h = s->height_in_pixels;
  gpi::Surface out(w, h);
  // Row by row, so that no reply is larger than the server's largest request.
  for (int y = 0; y < h; ++y) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> img(
        xcb_get_image_reply(c.get(),
                            xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, static_cast<int16_t>(y),
                                          static_cast<uint16_t>(w), 1, 0xFFFFFFFF),
                            nullptr),
        &std::free);
    if (!img || xcb_get_image_data_length(img.get()) < w * 4) {
      std::fprintf(stderr, "xshot: the screen cannot be read\n");
      return 1;
    }
    std::memcpy(out.Row(h - 1 - y), xcb_get_image_data(img.get()), static_cast<size_t>(w) * 4);
  }
  std::string error;
  if (!automation::WritePng(out, argv[1], error)) {
    std::fprintf(stderr, "xshot: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
