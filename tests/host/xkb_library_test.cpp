// The keyboard's libraries are loaded when the keymap is first read: every function the host calls
// must be found in the installed libraries, and a missing library must load nothing (the host then
// says so and takes keys without characters) rather than leave a half-filled table.
#include "xkb_library.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace host_test {
namespace {

using host::x11::kXkbLibraries;
using host::x11::LoadXkb;
using host::x11::Xkb;

TEST(XkbLibraryTest, TheInstalledLibrariesHaveEveryFunctionTheHostCalls) {
  const Xkb x = LoadXkb(kXkbLibraries);
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(x.keysymToUtf32(0x00e9), U'\u00e9');  // eacute
  EXPECT_EQ(&host::x11::XkbLibrary(), &host::x11::XkbLibrary());
  EXPECT_TRUE(host::x11::XkbLibrary().ok);
}

TEST(XkbLibraryTest, AMissingLibraryLoadsNothing) {
  for (size_t missing = 0; missing < std::size(kXkbLibraries); ++missing) {
    std::array<const char*, 2> names{kXkbLibraries[0], kXkbLibraries[1]};
    names[missing] = "libpallaster-no-such-library.so.0";
    const Xkb x = LoadXkb(names);
    EXPECT_FALSE(x.ok) << "missing " << kXkbLibraries[missing];
  }
  EXPECT_FALSE(LoadXkb(std::array<const char*, 1>{kXkbLibraries[0]}).ok);
}

}  // namespace
}  // namespace host_test
