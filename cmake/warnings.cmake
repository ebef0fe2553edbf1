# The warnings every target of the project is built with. They are errors only where
# PALLASTER_WERROR is on: scripts/build turns it on for the developers' builds and CI, so a warning
# fails there; a plain configure (a packager, a user on another compiler) only shows it.
option(PALLASTER_WERROR "Treat compiler warnings as errors (scripts/build turns it on)" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
                    -Wunused -Woverloaded-virtual -Wformat=2)
if(PALLASTER_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives for std::string and std::vector at -O2 (restrict, array-bounds).
  add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
endif()
if(PALLASTER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
