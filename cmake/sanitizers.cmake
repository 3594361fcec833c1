# Instrumented builds: STROKELINK_SANITIZER names one sanitizer (or the
# fuzzing build), and every target of the build, GoogleTest included, is
# compiled and linked with it. Any undefined behaviour ends the program, so a
# test that runs into one fails. Clang only: the fuzzing build needs
# libFuzzer, and the presets use one compiler for all four.
set(STROKELINK_SANITIZER "" CACHE STRING
    "Build everything instrumented: address, undefined, thread or fuzzer (libFuzzer with ASan and UBSan)")
set_property(CACHE STROKELINK_SANITIZER PROPERTY STRINGS "" address undefined thread fuzzer)

if(STROKELINK_SANITIZER STREQUAL "")
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "STROKELINK_SANITIZER needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()

if(STROKELINK_SANITIZER STREQUAL "address")
  set(_strokelink_sanitize address)
elseif(STROKELINK_SANITIZER STREQUAL "undefined")
  set(_strokelink_sanitize undefined,float-divide-by-zero)
elseif(STROKELINK_SANITIZER STREQUAL "thread")
  set(_strokelink_sanitize thread)
elseif(STROKELINK_SANITIZER STREQUAL "fuzzer")
  # Coverage for libFuzzer everywhere; only the fuzz targets link its main.
  set(_strokelink_sanitize fuzzer-no-link,address,undefined,float-divide-by-zero)
else()
  message(FATAL_ERROR "STROKELINK_SANITIZER: unknown sanitizer '${STROKELINK_SANITIZER}'")
endif()

set(_strokelink_sanitizer_flags
    "-fsanitize=${_strokelink_sanitize} -fno-sanitize-recover=all -fno-omit-frame-pointer")
foreach(flags CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS
              CMAKE_MODULE_LINKER_FLAGS)
  string(APPEND ${flags} " ${_strokelink_sanitizer_flags}")
endforeach()
