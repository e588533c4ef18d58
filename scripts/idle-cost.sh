#!/usr/bin/env bash
# What the application costs while idle: nothing engaged, the default world, no window shown to a
# display (offscreen). Starts it in a private home, lets it settle, then samples its CPU time and
# its threads' voluntary context switches (each sleep is one: the wake-ups; preemptions on a busy
# machine are not counted).
#   scripts/idle-cost.sh [path/to/olbrix] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build/src/olbrix}
seconds=${2:-20}
settle=5

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -p "$home/run"
chmod 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen OLBRIX_LOG_QUIET=1 \
  "$app" >/dev/null 2>&1 &
pid=$!
sleep "$settle"
kill -0 "$pid"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
switches() {
  cat /proc/"$pid"/task/*/status 2>/dev/null \
    | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}

ticks0=$(cpu_ticks)
switches0=$(switches)
sleep "$seconds"
ticks1=$(cpu_ticks)
switches1=$(switches)
threads=$(ls "/proc/$pid/task" | wc -l)

awk -v t="$((ticks1 - ticks0))" -v hz="$ticks_per_second" -v s="$seconds" -v w="$((switches1 - switches0))" \
  -v n="$threads" 'BEGIN {
    printf "idle over %d s: %.2f %% of a core, %.1f wake-ups a second (%d threads)\n", s, 100 * t / hz / s, w / s, n
  }'
