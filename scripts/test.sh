#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh              plain build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/ (clang;
#                                the fuzz targets are built there too, and their corpora replayed)
#   scripts/test.sh --thread     ThreadSanitizer build in build-tsan/: the end-to-end audio tests and the
#                                cross-thread tests
# Extra arguments after those go to ctest (e.g. -L audio).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/trees.sh"

kind=plain
targets=()
ctest_args=()
thread_passes=()
case "${1:-}" in
  --sanitize)
    shift
    kind=asan
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
    # The clock tests play minutes per output in the plain run; a sanitizer checks memory, not
    # clocks, and half a minute each keeps its run within CI's time.
    export OLBRIX_CLOCK_TEST_MINUTES=0.5
    ;;
  --thread)
    shift
    kind=tsan
    targets=(--target test_platform test_audio test_e2e_audio)
    # Every end-to-end audio test, then the rings, the splitter, the peaks, the tap's I/O block,
    # the input session, the graph's render plan, the inventories' workers and the queues:
    # everything where two threads share memory. Only these three programs are built, so the
    # placeholders of the others are left out, and so are the PipeWire suites (their program is not
    # built here) and the label checks (they list tests of
    # programs this build leaves out).
    ctest_args=(-E "_NOT_BUILT|^TestLabels[.]|^test_pipewire[.]")
    thread_passes=(
      "-L e2e"
      "-LE e2e -R AudioRingBuffer|SignalSplitter|PeakCell|Tap|EngineConcurrency|EngineInput|ChainEngine|Routing|DeviceInputSession|Inventory|MultiOutput|Dispatch|VirtualTime|Mix|RealtimeGuard"
    )
    export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:suppressions=$root/tests/tsan.supp"
    export OLBRIX_CLOCK_TEST_MINUTES=0.5
    ;;
esac

tree_configure "$kind"
cmake --build "$tree" --parallel "$(nproc)" "${targets[@]}"
cd "$tree"
if [ ${#thread_passes[@]} -eq 0 ]; then
  ctest --output-on-failure --parallel "$(nproc)" "${ctest_args[@]}" -LE pipewire "$@"
  # The PipeWire tests play through a real daemon in real time, one suite per test (each with a
  # daemon of its own): after the rest and one at a time, so that the other programs' load does not
  # starve the daemon of cycles. A take whose reference the machine starved is taken again inside
  # the test. A failed suite is still run again, at most twice, its failure printed: on two cores
  # kept busy a level now and then reads 1-2 dB low after a lost cycle, and which side loses it
  # (the machine or the mix) is not yet told. Under AddressSanitizer their real-time checks miss
  # cycles by themselves, so that tree leaves them out.
  if [ "$kind" = plain ]; then
    ctest --output-on-failure --repeat until-pass:3 -L pipewire "${ctest_args[@]}" "$@"
  fi
else
  for pass in "${thread_passes[@]}"; do
    read -ra selection <<< "$pass"
    ctest --output-on-failure --parallel "$(nproc)" "${ctest_args[@]}" "${selection[@]}" "$@"
  done
fi
