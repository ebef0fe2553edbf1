// The X11 host's libraries loaded at their first use (the keyboard's when the keymap is first read,
// xcb's EWMH and ICCCM helpers when the window manager's hints are first needed): every function the host
// calls must be found in the installed libraries, and a missing library must load nothing (the
// host then says so and goes on without) rather than leave a half-filled table.
#include <gtest/gtest.h>

#include <array>

#include "wm_hints_library.h"
#include "xkb_library.h"

namespace host_test {
namespace {

using namespace host::x11;

constexpr const char* kMissing = "libpallaster-no-such-library.so.0";

TEST(LoadedLibrariesTest, TheInstalledLibrariesHaveEveryFunctionTheHostCalls) {
  const Xkb x = LoadXkb(kXkbLibraries);
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(x.keysymToUtf32(0x00e9), U'\u00e9');  // eacute
  EXPECT_EQ(&XkbLibrary(), &XkbLibrary());
  EXPECT_TRUE(XkbLibrary().ok);
  EXPECT_TRUE(LoadWmHints(kWmHintsLibraries).ok);
  EXPECT_TRUE(WmHintsLibrary().ok);
}

TEST(LoadedLibrariesTest, AMissingLibraryLoadsNothing) {
  for (size_t missing = 0; missing < std::size(kXkbLibraries); ++missing) {
    std::array<const char*, 2> names{kXkbLibraries[0], kXkbLibraries[1]};
    names[missing] = kMissing;
    EXPECT_FALSE(LoadXkb(names).ok) << "missing " << kXkbLibraries[missing];
  }
  EXPECT_FALSE(LoadXkb(std::array<const char*, 1>{kXkbLibraries[0]}).ok);
  for (size_t missing = 0; missing < std::size(kWmHintsLibraries); ++missing) {
    std::array<const char*, 2> names{kWmHintsLibraries[0], kWmHintsLibraries[1]};
    names[missing] = kMissing;
    EXPECT_FALSE(LoadWmHints(names).ok) << "missing " << kWmHintsLibraries[missing];
  }
}

}  // namespace
}  // namespace host_test
