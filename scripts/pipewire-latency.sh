#!/usr/bin/env bash
# The frames the mix adds over the program's own sound, on the private PipeWire daemon the PipeWire
# tests start: at graph cycles of 64, 128, 256 and 1024 frames, one output and a two-output aggregate,
# the output (the clock device) driving or following, on a fresh engage and 5 s after a quantum
# change, a second tap and late cycles. Prints one line a reading and the machine's load.
#   scripts/pipewire-latency.sh [path/to/test_pipewire] [tests]
# (tests: OneOutput*, AnAggregate*, or one test's name; all unless told; OLBRIX_PIPEWIRE_ADDED_QUANTA=64,128
# keeps to those graph cycles)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tests=${1:-$root/build/tests/test_pipewire}
filter=${2:-*}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "load before: $(uptime)"
QT_QPA_PLATFORM=offscreen OLBRIX_TEST_SOURCE_DIR=$root OLBRIX_PIPEWIRE_ADDED_TABLE=1 "$tests" --gtest_filter="PipeWireAddedFrames.$filter" >"$log" 2>&1 || status=$?
echo "load after: $(uptime)"
grep -E '^\[ table \]|^\[ retake   \]|^\[  (FAILED|PASSED|  OK) ' "$log" || true
exit "${status:-0}"
