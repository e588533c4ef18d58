# The build trees the scripts share (sourced, not run): tree_configure <kind> sets `tree` to the
# folder and configures it.
#   plain   build/        the program and the tests, the benchmarks on request (`--target benchmarks`);
#                         optimised, no debug information
#   asan    build-asan/   clang, AddressSanitizer + UndefinedBehaviorSanitizer at -O1 (the test programs'
#                         own code at -O0), the libraries and the fuzz targets with libFuzzer's
#                         coverage: the whole suite and the fuzz targets in one tree
#   tsan    build-tsan/   ThreadSanitizer (scripts/test.sh --thread builds only what it runs)
# The plain and sanitizer trees run each test program whole, shuffled (OLBRIX_TESTS_WHOLE); the thread
# tree runs the tests it picks by name one by one.
tree_configure() {
  local kind=$1
  local args=()
  case "$kind" in
    plain)
      tree="$root/build"
      args=(-DOLBRIX_TESTS_WHOLE=ON)
      ;;
    asan)
      tree="$root/build-asan"
      # Line tables are all a report's stack needs, at a fraction of full debug information's cost.
      args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
            -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only
            "-DCMAKE_C_FLAGS=-O1 -fsanitize=fuzzer-no-link" "-DCMAKE_CXX_FLAGS=-O1 -fsanitize=fuzzer-no-link"
            -DOLBRIX_SANITIZE=address,undefined -DOLBRIX_BUILD_FUZZ=ON -DOLBRIX_BUILD_BENCH=OFF
            -DOLBRIX_TESTS_WHOLE=ON)
      ;;
    tsan)
      tree="$root/build-tsan"
      args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1"
            "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DOLBRIX_SANITIZE=thread -DOLBRIX_BUILD_BENCH=OFF)
      ;;
    *)
      echo "trees: no tree '$kind'" >&2
      return 1
      ;;
  esac
  cmake -S "$root" -B "$tree" -G Ninja "${args[@]}" >/dev/null
}
