# The project's version (project() in the top CMakeLists.txt) is the one source of the version:
# the programs print it from pallaster_version.h, the manual pages and the package carry it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/pallaster_version.h.in ${CMAKE_BINARY_DIR}/generated/pallaster_version.h @ONLY)
add_library(pallaster_version INTERFACE)
target_include_directories(pallaster_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# pallaster_manual_page(NAME): man/NAME with its version filled in, installed to man1.
function(pallaster_manual_page name)
  configure_file(${CMAKE_SOURCE_DIR}/man/${name} ${CMAKE_BINARY_DIR}/man/${name} @ONLY)
  include(GNUInstallDirs)
  install(FILES ${CMAKE_BINARY_DIR}/man/${name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
