#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh              plain build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
# Extra arguments after those go to ctest (e.g. -L audio).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build="$root/build-asan"
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DOLBRIX_SANITIZE=address,undefined -DOLBRIX_BUILD_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

"$root/scripts/build.sh" "$build" "${cmake_args[@]}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
