# Sourced by scripts/test --sanitize and scripts/fuzz: the one sanitized build
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer) that
# the tests and the fuzz targets share, and how every report must fail.
sanitize_build=$root/build-sanitize
# -O1 and line tables only: the build is about half the time of -O2 -g, and
# reports still name file and line. Precompiled headers take another third
# off clang's build (docs/decisions.md). Warnings fail it, as they fail the
# plain build.
sanitize_configure=(-DCMAKE_CXX_COMPILER=clang++ -DVESK_SANITIZE=ON -DVESK_BUILD_FUZZERS=ON
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
  -DVESK_PRECOMPILE_HEADERS=ON -DVESK_WERROR=ON)
# Leaks are reported on exit. Faults inside Qt and the libraries under it,
# which are not instrumented, are suppressed by name in the commented files of
# scripts/sanitizer/, never our own code.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/sanitizer/lsan.supp:print_suppressions=0
