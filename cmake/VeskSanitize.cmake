# The sanitized build: every object of ours carries AddressSanitizer and
# UndefinedBehaviorSanitizer checks (LeakSanitizer comes with ASan and reports
# on exit). Any report fails the process, so a test cannot pass over one.

# vesk_unoptimized_test(<target>)
# In the sanitized build a test's own code is compiled at -O0, every check
# of the sanitizers still in it: it drives the code under test, which keeps
# -O1. That cut the sanitized build by a quarter (159 s against 208 s on two
# cores, side by side) and left the suite's time as it was.
function(vesk_unoptimized_test target)
  vesk_links_googletest(${target} test)
  if(test)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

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
