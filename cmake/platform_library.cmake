# How a platform library shows itself to the rest of the build. Its public headers sit in
# platform/LIB/include/LIB/ and are reached as "LIB/x.h"; include/ is the only folder it exports, so
# its src/ headers (reached from its own sources as "x.h") cannot be included from outside, and a
# library that includes another's headers without linking it does not compile.
#   pallaster_platform_includes(TARGET)   for the library made in the current platform/LIB folder
# It also makes LIB_internal, which adds the src/ folder to the public headers: for the library's own
# tests (tests/LIB) only, which scripts/check-includes makes sure of.
function(pallaster_platform_includes target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    return()
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  # For quoted includes only (-iquote): a src/ header named like a system header (session's spawn.h)
  # must not stand in for <spawn.h>.
  set(private_headers "-iquote${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_compile_options(${target} PRIVATE ${private_headers})
  add_library(${folder}_internal INTERFACE)
  target_compile_options(${folder}_internal INTERFACE ${private_headers})
  target_link_libraries(${folder}_internal INTERFACE ${target})
endfunction()
