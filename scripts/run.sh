#!/usr/bin/env bash
# Sets up, builds and starts OLBRIX.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
if [ -x "$root/build/src/olbrix" ]; then
  exec "$root/build/src/olbrix" "$@"
fi
echo "Built the libraries, tests and benchmarks. The desktop application itself does not exist yet:"
echo "it arrives with the application shell. Run scripts/test.sh to exercise what is built."
