#!/bin/sh
# The installed plug-ins' catalogue, under Xvfb with the xcb platform.
# Usage: bench/plugin_catalog.sh [build dir] MEASURE [count] [--generate N]
#   MEASURE: catalog, open, cycles (see bench/plugin_catalog.cpp), quit (count: milliseconds after
#   opening the Plugins window; prints how long the process took to end after the quit) or all
#   (every figure once: catalog and open with 100, quit at several moments from the start-up read
#   on, cycles with count, 2000 if not given).
build=${1:-build}
shift
run() { xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$build/bench/plugin_catalog" "$@"; }
quit() {
    python3 - "$build" "$@" <<'PY'
import subprocess, sys, time
build, args = sys.argv[1], sys.argv[2:]
# Offscreen: the time is the process's own, not a window system's teardown.
command = ["env", "QT_QPA_PLATFORM=offscreen", build + "/bench/plugin_catalog"] + args
process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
quit_at = None
population = None
for line in process.stdout:
    if line.startswith("population "):
        population = line.split(" ", 1)[1].strip()
    if line.startswith("quit "):
        quit_at = int(line.split()[1])
        break
process.stdout.close()
process.wait()
ended = time.monotonic_ns()
print("quit %s ms after opening: ended %.0f ms after the quit" % (args[1], (ended - quit_at) / 1e6)
      if quit_at else "never quit")
if population:
    import shutil
    shutil.rmtree(population, ignore_errors=True)
PY
}
case "$1" in
quit) quit "$@" ;;
all)
    shift
    cycles=2000
    case "$1" in --* | "") ;; *) cycles=$1; shift ;; esac
    echo "== catalogue"
    run catalog 100 "$@"
    echo "== openings"
    run open 100 "$@"
    echo "== quit (the start-up read runs from the start)"
    for at in 0 20 100 300 1000; do quit quit "$at" "$@"; done
    echo "== add/remove cycles"
    run cycles "$cycles" "$@"
    ;;
*) run "$@" ;;
esac
