#!/usr/bin/env bash
# Breaks of a tone through the mix against the program's own port over long takes, on the private
# PipeWire daemon the PipeWire tests start: one output at graph cycles of 256 and 128 frames (either
# sink driving), and a two-output aggregate with an LV2 insert. Prints each take's breaks (and when
# the output's own came), the breaks of a second program played straight into a sink of its own
# that drives or follows as the output does (and when that sink's own came), the underruns the mix
# counted, the mix's log lines that counted them, and the machine's load before and after (a loaded
# machine breaks the program's own port too).
#   scripts/pipewire-breaks.sh [seconds per take, 600 unless told] [path/to/test_pipewire] [tests]
# (tests: OneOutput* or AnAggregate* for one of the two; both unless told)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
tests=${2:-$root/build/tests/test_pipewire}
filter=${3:-*}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "load before: $(uptime)"
OLBRIX_PIPEWIRE_BREAK_SECONDS=$seconds "$tests" --gtest_filter="PipeWireBreakTakes.$filter" >"$log" 2>&1 || status=$?
echo "load after: $(uptime)"
grep -E '^\[ measured \]|underrun:|short read:|^\[  (FAILED|PASSED|  OK) ' "$log" || true
exit "${status:-0}"
