#!/bin/sh
# Resident memory over repeated use, under Xvfb with the xcb platform (the window system's caches
# count). Usage: bench/resident_use.sh [build dir] [cycles, default 1000] [kinds, e.g. capture,plugins]
build=${1:-build}
exec xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$build/bench/resident_use" "${2:-1000}" ${3:+"$3"}
