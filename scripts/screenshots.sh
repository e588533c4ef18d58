#!/usr/bin/env bash
# Remakes the README's pictures, docs/screenshots/<style>.png: the application's main window in each
# style over the test world's mix, drawn offscreen by the test StyleScreenshots in build/ (the plain
# tree). Run it when a style's look changes and commit the pictures with the change.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/trees.sh"
tree_configure plain
cmake --build "$tree" --parallel "$(nproc)" --target test_ui
mkdir -p "$root/docs/screenshots"
OLBRIX_SCREENSHOTS="$root/docs/screenshots" QT_QPA_PLATFORM=offscreen \
  "$tree/tests/test_ui" --gtest_filter='StyleScreenshots.*'
ls -l "$root/docs/screenshots"
