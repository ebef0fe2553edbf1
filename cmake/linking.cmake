# How the program is linked, for a short start: most of a small start-up's fixed cost is the
# dynamic loader looking up symbols, and nearly all of those lookups are libstdc++'s and SQLite's
# (then FreeType's, libpng's and pixman's) references to their own symbols, each walking the
# libraries in load order until it reaches the library that made it. Named first, they find
# themselves at once (about a quarter of the loader's work); the definitions that win do not
# change, as no other library the program loads defines their symbols. The C library (after the
# maths library, which defines a few of its functions again, so that those stay the maths
# library's) comes next: every library calls it, and each of those look-ups otherwise walks the X
# libraries first, none of which defines a symbol the C library does.
# The program's own relative relocations are packed (DT_RELR, glibc 2.36 and binutils 2.38 on):
# a table of bitmaps instead of 24 bytes each, read and applied in a fraction of the time.
# --as-needed drops libraries nothing of the program calls; -O1 lets the linker make faster hash
# tables. Binding stays lazy: resolving every call at load (-z now, -fno-plt) costs more than the
# calls a start-up makes.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_link_options(LINKER:--as-needed LINKER:-O1)
endif()

#   pallaster_link_for_start(TARGET)   for the program itself
function(pallaster_link_for_start target)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  set(first "")
  # libstdc++ only where it is the C++ library (GCC, or clang without -stdlib=libc++).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR
     (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CXX_FLAGS MATCHES "libc\\+\\+"))
    list(APPEND first -lstdc++)
  endif()
  foreach(module IN ITEMS sqlite3 freetype2 libpng pixman-1)
    pkg_check_modules(first_${module} REQUIRED QUIET ${module})
    list(APPEND first ${first_${module}_LINK_LIBRARIES})
  endforeach()
  # By file name: the C++ compiler's driver takes a plain -lm or -lc out and names them last.
  list(APPEND first -l:libm.so.6 -l:libc.so.6)
  # Link options come before the objects; --no-as-needed keeps the libraries named there.
  target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed ${first} LINKER:--pop-state)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" PALLASTER_HAS_RELR)
  if(PALLASTER_HAS_RELR)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
endfunction()
