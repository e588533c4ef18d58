#!/usr/bin/env bash
# Sets up, builds and starts OLBRIX (on the emulated audio server's default world).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/src/olbrix" "$@"
