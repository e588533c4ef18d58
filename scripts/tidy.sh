#!/usr/bin/env bash
# clang-tidy over src/ with the checks of .clang-tidy (and the headers of src/ each file includes); any
# warning fails.
#   scripts/tidy.sh          the source files of src/ changed since the commit in scripts/lint-base,
#                            committed or not, and for each changed header its own source file (or,
#                            for a header without one, the files that include it): what CI runs
#   scripts/tidy.sh --all    every source file of src/ (by hand; before scripts/lint-base moves on)
# clang-tidy reads each file on its own, so it gets a compile database of its own in build-lint/ (no
# unity batches), configured but not built: src/ includes no generated file.
# run-clang-tidy runs one process per file on every core (LINT_JOBS: fewer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all=0
[ "${1:-}" = "--all" ] && all=1

if [ $all -eq 0 ]; then
  base=$(grep -v '^#' scripts/lint-base | head -n1)
  if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "tidy: $base (scripts/lint-base) is not in this clone (a shallow one?): every file is checked" >&2
    all=1
  fi
fi

if [ $all -eq 1 ]; then
  mapfile -t files < <(find src -name '*.cpp' | sort)
else
  mapfile -t changed < <({ git diff --name-only "$base" -- src; git ls-files --others --exclude-standard -- src; } \
    | grep -E '\.(cpp|h)$' | sort -u)
  files=()
  for f in "${changed[@]}"; do
    [ -e "$f" ] || continue
    case "$f" in
      *.cpp) files+=("$f") ;;
      *.h)
        if [ -e "${f%.h}.cpp" ]; then
          files+=("${f%.h}.cpp")
        else
          mapfile -t users < <(grep -rlF --include='*.cpp' "#include \"${f#src/}\"" src || true)
          files+=("${users[@]}")
        fi
        ;;
    esac
  done
  mapfile -t files < <(printf '%s\n' "${files[@]}" | grep . | sort -u || true)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source file of src/ changed since $base"
  exit 0
fi
echo "tidy: ${#files[@]} files"

build="$root/build-lint"
cmake -S "$root" -B "$build" -G Ninja -DOLBRIX_UNITY_BUILD=OFF -DOLBRIX_BUILD_BENCH=OFF >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Its exit status ignores warnings, so they are counted from its output.
status=0
run-clang-tidy -quiet -p "$build" -j "${LINT_JOBS:-$(nproc)}" "${files[@]/#/$root/}" >"$log" 2>/dev/null || status=1
if grep -E '(warning|error): ' "$log"; then
  echo "tidy: clang-tidy found the above in src/" >&2
  status=1
fi
exit $status
