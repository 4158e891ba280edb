# The sanitized build: every object of ours carries AddressSanitizer and
# UndefinedBehaviorSanitizer checks (LeakSanitizer comes with ASan and reports
# on exit). Any report fails the process, so a test cannot pass over one.
if(NOT VESK_SANITIZE)
  if(VESK_BUILD_FUZZERS)
    message(FATAL_ERROR "VESK_BUILD_FUZZERS needs VESK_SANITIZE")
  endif()
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

if(VESK_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with CXX=clang++)")
  endif()
  # Coverage feedback for libFuzzer on every object, so that the tests and the
  # fuzz targets share one build of the libraries.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
