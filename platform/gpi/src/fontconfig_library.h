// Fontconfig, loaded the first time a character no face of the catalogue has is drawn: most
// starts draw Latin text only, and loading fontconfig with expat at every start costs the loader
// work that start-up does not need to pay.
#pragma once

#include <fontconfig/fontconfig.h>

namespace gpi::detail {

struct Fontconfig {
  bool ok = false;  // false: the library or one of its functions is missing; nothing is found
  decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
  decltype(&FcConfigDestroy) configDestroy = nullptr;
  decltype(&FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&FcNameParse) nameParse = nullptr;
  decltype(&FcPatternDestroy) patternDestroy = nullptr;
  decltype(&FcPatternAddCharSet) patternAddCharSet = nullptr;
  decltype(&FcPatternGetCharSet) patternGetCharSet = nullptr;
  decltype(&FcPatternGetString) patternGetString = nullptr;
  decltype(&FcPatternGetBool) patternGetBool = nullptr;
  decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
  decltype(&FcCharSetCreate) charSetCreate = nullptr;
  decltype(&FcCharSetCopy) charSetCopy = nullptr;
  decltype(&FcCharSetDestroy) charSetDestroy = nullptr;
  decltype(&FcCharSetAddChar) charSetAddChar = nullptr;
  decltype(&FcCharSetHasChar) charSetHasChar = nullptr;
  decltype(&FcFontSort) fontSort = nullptr;
  decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
};

// Loads the library on the first call; kept for the life of the process.
const Fontconfig& FontconfigLibrary();

}  // namespace gpi::detail
