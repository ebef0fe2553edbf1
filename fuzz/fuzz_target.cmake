# pallaster_fuzz_target(NAME ENTRY LIBRARIES...) builds the libFuzzer program fuzz_NAME from
# NAME_entry.cpp, whose function fuzz::ENTRY takes each input. The regression test of the normal
# build (tests/regressions) calls the same function on the files in corpus/regressions.
include_guard(GLOBAL)

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang: configure with scripts/build fuzz")
endif()
if(NOT PALLASTER_SANITIZE OR NOT CMAKE_CXX_FLAGS MATCHES "fuzzer-no-link")
  # Without them the libraries under test carry neither coverage nor memory checks.
  message(FATAL_ERROR "The fuzz targets need -DPALLASTER_SANITIZE=ON and -fsanitize=fuzzer-no-link in "
                      "CMAKE_CXX_FLAGS: configure with scripts/build fuzz")
endif()

add_custom_target(fuzz)

function(pallaster_fuzz_target name entry)
  set(PALLASTER_FUZZ_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}_entry.cpp ${PALLASTER_FUZZ_DIR}/require.cpp
                              ${PALLASTER_FUZZ_DIR}/libfuzzer_main.cpp)
  target_include_directories(fuzz_${name} PRIVATE ${PALLASTER_FUZZ_DIR})
  target_compile_definitions(fuzz_${name} PRIVATE PALLASTER_FUZZ_ENTRY=fuzz::${entry})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
  add_dependencies(fuzz fuzz_${name})
endfunction()
