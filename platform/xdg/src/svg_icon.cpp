// SVG icons rendered with librsvg. The library (with GLib and cairo) is loaded the first time an
// SVG icon is wanted, not when the process starts: most starts show PNG icons only, and loading
// librsvg's libraries costs milliseconds that start-up does not need to pay.
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <mutex>

#include "base/loaded_library.h"
#include "xdg/xdg.h"

namespace xdg {

namespace {

using loaded::Find;

constexpr int kMaxSide = 512;

struct Rsvg {
  bool ok = false;
  decltype(&rsvg_handle_new_from_file) newFromFile = nullptr;
  decltype(&rsvg_handle_render_document) renderDocument = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&cairo_image_surface_create) surfaceCreate = nullptr;
  decltype(&cairo_image_surface_get_data) surfaceData = nullptr;
  decltype(&cairo_image_surface_get_stride) surfaceStride = nullptr;
  decltype(&cairo_surface_flush) surfaceFlush = nullptr;
  decltype(&cairo_surface_status) surfaceStatus = nullptr;
  decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
};

const Rsvg& Library() {
  static Rsvg r;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept for the life of the process: unloading GLib is not safe.
    void* lib = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    r.ok = Find(lib, "rsvg_handle_new_from_file", r.newFromFile) &&
           Find(lib, "rsvg_handle_render_document", r.renderDocument) && Find(lib, "g_object_unref", r.unref) &&
           Find(lib, "g_error_free", r.errorFree) && Find(lib, "cairo_image_surface_create", r.surfaceCreate) &&
           Find(lib, "cairo_image_surface_get_data", r.surfaceData) &&
           Find(lib, "cairo_image_surface_get_stride", r.surfaceStride) &&
           Find(lib, "cairo_surface_flush", r.surfaceFlush) && Find(lib, "cairo_surface_status", r.surfaceStatus) &&
           Find(lib, "cairo_surface_destroy", r.surfaceDestroy) && Find(lib, "cairo_create", r.create) &&
           Find(lib, "cairo_destroy", r.destroy);
  });
  return r;
}

}  // namespace

bool RenderSvgIcon(const std::string& file, int side, std::vector<uint32_t>& argb) {
  if (side < 1 || side > kMaxSide) return false;
  const Rsvg& r = Library();
  if (!r.ok) return false;
  GError* error = nullptr;
  RsvgHandle* handle = r.newFromFile(file.c_str(), &error);
  if (!handle) {
    if (error) r.errorFree(error);
    return false;
  }
  cairo_surface_t* surface = r.surfaceCreate(CAIRO_FORMAT_ARGB32, side, side);
  bool ok = r.surfaceStatus(surface) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_t* cr = r.create(surface);
    // The document fitted into the square, keeping its proportions, as icon themes expect.
    const RsvgRectangle viewport{0, 0, static_cast<double>(side), static_cast<double>(side)};
    ok = r.renderDocument(handle, cr, &viewport, &error);
    if (error) r.errorFree(error);
    r.destroy(cr);
  }
  if (ok) {
    r.surfaceFlush(surface);
    const unsigned char* data = r.surfaceData(surface);
    const int stride = r.surfaceStride(surface);
    argb.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    for (int y = 0; y < side; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      for (int x = 0; x < side; ++x) {
        // Cairo's pels are premultiplied; the icon wants the colour itself.
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        auto channel = [&](int shift) { return a ? ((((p >> shift) & 0xFF) * 255 + a / 2) / a) & 0xFF : 0; };
        argb[static_cast<size_t>(y) * side + x] = (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
      }
    }
  }
  r.surfaceDestroy(surface);
  r.unref(handle);
  return ok;
}

}  // namespace xdg
