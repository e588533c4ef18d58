#!/bin/sh
# The engaged application's CPU against its render's, offscreen. Usage: bench/engaged_cost.sh
# [build dir] [seconds, default 20]
build=${1:-build}
exec env QT_QPA_PLATFORM=offscreen "$build/bench/engaged_cost" ${2:+"$2"}
