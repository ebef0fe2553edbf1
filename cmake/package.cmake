# The Debian package, made by CPack (scripts/package drives it). The version is the project's; the
# dependencies on shared libraries come from dpkg-shlibdeps on the binaries as linked; the binaries
# are stripped and their debug information goes into the pallaster-dbgsym package (a .ddeb), which
# needs a build with debug information (RelWithDebInfo, the default, or Debug).
set(PALLASTER_PACKAGE_MAINTAINER "Pallaster developers <pallaster@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pallaster)
set(CPACK_PACKAGE_VENDOR "Pallaster")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program starter of the Vantry window system")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pallaster shows your program groups on a Vantry desktop, in a window of your X session, and "
       "starts their programs: Vantry programs, text programs in a terminal emulator and DOS programs "
       "in DOSBox. Groups and programs live in one SQLite profile per user; pallaster-programs lists, "
       "changes, exports and imports them from the shell and imports the desktop's applications.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PALLASTER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text needs a font file: DejaVu Sans stands in where the 8-point bitmap Helvetica is missing.
# xkbcommon and its X11 part are loaded with dlopen when the X11 host first reads the keymap
# (platform/host/src/xkb_library.cpp), xcb's EWMH and ICCCM helpers when the window manager's hints
# are first needed (platform/host/src/wm_hints_library.cpp), so dpkg-shlibdeps cannot see them; keys
# and the desktop's other windows need them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, libxkbcommon0 (>= 0.5.0), libxkbcommon-x11-0 (>= 0.5.0), libxcb-ewmh2, libxcb-icccm4")
# librsvg is loaded with dlopen at the first SVG icon (platform/xdg/src/svg_icon.cpp) and
# fontconfig at the first character no catalogue face has (platform/gpi/src/fontconfig_library.cpp),
# so dpkg-shlibdeps cannot see them; without librsvg SVG icons give the generic icon, without
# fontconfig such characters are drawn as question marks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "librsvg2-2, libfontconfig1, xfonts-75dpi, xterm | x-terminal-emulator")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Debian keeps manual pages compressed; the staging tree is packed as it is after this script.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_manual_pages.cmake)
include(CPack)
