#!/usr/bin/env bash
# Start to first window of olbrix against a bare Qt Widgets window, side by side in one run, and
# the resident memory of each. Not run by the tests.
#
#   bench/startup.sh [BUILD_DIR] [RUNS] [SETTLE_SECONDS] [OTHER_OLBRIX]
#
# BUILD_DIR (default build) must hold src/olbrix, bench/bare_window and bench/startup_probe
# (cmake --build BUILD_DIR --target olbrix bare_window startup_probe). Each run starts the program
# under startup_probe, which times it to its first window mapped and painted, as the X server sees
# it, then ends it. The three programs take turns (bare, olbrix --emulated, olbrix as started plain)
# after one warm-up each. "rss" is resident memory at the first paint, "settled" SETTLE_SECONDS
# (default 3) later, in one more run of each: what start-up left for later counts there.
# Everything runs on a private Xvfb with private settings, data and runtime folders, so no running
# copy, PipeWire daemon or stored setting of the user's takes part; the plain start therefore runs
# the automatic world's fallback, the emulated one. OTHER_OLBRIX, another build of the program (an
# earlier commit's, say), takes its turns beside them as "emulated'" and "plain'".
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
settle=${3:-3}
other=${4:-}
probe="$build/bench/startup_probe"
bare="$build/bench/bare_window"
app="$build/src/olbrix"
for program in "$probe" "$bare" "$app" ${other:+"$other"}; do
  [ -x "$program" ] || { echo "startup.sh: $program is missing" >&2; exit 2; }
done

scratch=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

exec 3>"$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$scratch/displayfd" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$scratch/displayfd")"
export QT_QPA_PLATFORM=xcb
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset PIPEWIRE_REMOTE

names=(bare emulated plain)
commands=("$bare" "$app --emulated" "$app")
if [ -n "$other" ]; then
  names+=("emulated'" "plain'")
  commands+=("$other --emulated" "$other")
fi

measure() { # measure NAME SETTLE COMMAND...
  local name=$1 wait=$2
  shift 2
  local line
  line=$("$probe" --settle "$wait" -- "$@" 2>>"$scratch/programs.log") || {
    echo "startup.sh: $name did not paint" >&2
    tail -n 20 "$scratch/programs.log" >&2
    exit 1
  }
  echo "$name $line"
}

for i in "${!names[@]}"; do
  # shellcheck disable=SC2086
  measure "${names[$i]}" 0 ${commands[$i]} >/dev/null # warm-up
done
for _ in $(seq "$runs"); do
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    measure "${names[$i]}" 0 ${commands[$i]} >>"$scratch/runs"
  done
done
for i in "${!names[@]}"; do
  # shellcheck disable=SC2086
  measure "${names[$i]}" "$settle" ${commands[$i]} >>"$scratch/settled"
done

python3 - "$scratch/runs" "$scratch/settled" "$runs" "${names[@]}" <<'EOF'
import re, statistics, sys

def read(path):
    rows = {}
    for line in open(path):
        name, rest = line.split(" ", 1)
        rows.setdefault(name, []).append({k: float(v) for k, v in re.findall(r"([\w-]+)=([\d.]+)", rest)})
    return rows

runs, settled = read(sys.argv[1]), read(sys.argv[2])
names = sys.argv[4:]
def mmm(values):
    return min(values), statistics.median(values), max(values)

print(f"start to first window, {sys.argv[3]} runs each, taking turns (min / median / max):")
for name in names:
    ms = [r["first-paint-ms"] for r in runs[name]]
    cpu = [r["cpu-ms"] for r in runs[name]]
    rss = [r["rss-kib"] / 1024 for r in runs[name]]
    print(f"  {name:9s} {'%5.0f / %5.0f / %5.0f ms' % mmm(ms)}   processor {'%4.0f / %4.0f / %4.0f ms' % mmm(cpu)}"
          f"   rss at first paint {'%5.1f / %5.1f / %5.1f MiB' % mmm(rss)}")
for name in names[1:]:
    ratios = [a["first-paint-ms"] / b["first-paint-ms"] for a, b in zip(runs[name], runs["bare"])]
    cpus = [a["cpu-ms"] / b["cpu-ms"] for a, b in zip(runs[name], runs["bare"])]
    print(f"  {name} / bare, run by run: {'%.2f / %.2f / %.2f' % mmm(ratios)} (processor {'%.2f / %.2f / %.2f' % mmm(cpus)})")
print("resident memory once settled:")
for name in names:
    r = settled[name][0]
    print(f"  {name:9s} rss {r['rss-kib'] / 1024:6.1f} MiB, peak {r['hwm-kib'] / 1024:6.1f} MiB")
EOF
