// Libraries loaded at their first use with dlopen, for what most starts never need (SVG icons,
// fontconfig's fallback faces): their functions are looked up by name.
#pragma once

#include <dlfcn.h>

namespace loaded {

// Sets out to the function `name` of lib; false when the library has none.
template <typename F>
bool Find(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

}  // namespace loaded
