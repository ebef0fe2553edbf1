/*
 * Loads fontconfig at run time into one table of function pointers shared by the whole process,
 * which callers may use only after seeing ok true.
 */
#include "fontconfig_library.h"

#include <dlfcn.h>

#include <mutex>

#include "base/loaded_library.h"

namespace gpi::detail {

using loaded::Find;

const Fontconfig& FontconfigLibrary() {
  static Fontconfig f;
  static std::once_flag once;
  // Threads that arrive together wait here until the table is filled, so none sees it half
  // written.
  std::call_once(once, [] {
    // Never unloaded: the fallback faces' character sets live until the process ends.
    void* lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    // The once flag is spent on this return too: a missing library is not tried again, and later
    // calls get the same table with ok false.
    if (!lib) return;
    // The chain stops at the first name not found, so pointers before it may be set while those
    // after it stay null; test ok, not a single pointer.
    f.ok = Find(lib, "FcInitLoadConfigAndFonts", f.initLoadConfigAndFonts) &&
           Find(lib, "FcConfigDestroy", f.configDestroy) && Find(lib, "FcConfigSubstitute", f.configSubstitute) &&
           Find(lib, "FcDefaultSubstitute", f.defaultSubstitute) && Find(lib, "FcNameParse", f.nameParse) &&
           Find(lib, "FcPatternDestroy", f.patternDestroy) && Find(lib, "FcPatternAddCharSet", f.patternAddCharSet) &&
           Find(lib, "FcPatternGetCharSet", f.patternGetCharSet) &&
           Find(lib, "FcPatternGetString", f.patternGetString) && Find(lib, "FcPatternGetBool", f.patternGetBool) &&
           Find(lib, "FcPatternGetInteger", f.patternGetInteger) && Find(lib, "FcCharSetCreate", f.charSetCreate) &&
           Find(lib, "FcCharSetCopy", f.charSetCopy) && Find(lib, "FcCharSetDestroy", f.charSetDestroy) &&
           Find(lib, "FcCharSetAddChar", f.charSetAddChar) && Find(lib, "FcCharSetHasChar", f.charSetHasChar) &&
           Find(lib, "FcFontSort", f.fontSort) && Find(lib, "FcFontSetDestroy", f.fontSetDestroy);
  });
  return f;
}

}  // namespace gpi::detail
