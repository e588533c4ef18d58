#!/usr/bin/env bash
# Lint, as CI runs it (.ci/run):
#   - clang-format: every line of C++ (src/, tests/, bench/, fuzz/) changed since the commit in
#     scripts/format-base, committed or not, is formatted (.clang-format). Older lines are left as
#     they stand, so nobody's work is reformatted under them.
#   - members are named m_name (a declaration of name_ fails);
#   - clang-tidy: every source file of src/ (and the headers of src/ it includes) passes the checks of
#     .clang-tidy; any warning fails.
#   scripts/lint.sh [build-dir]          check (build-dir with compile_commands.json; default build/)
#   scripts/lint.sh --fix [build-dir]    format the changed lines in place first
# The rule for what lands: the lines you changed are formatted and src/ stays clean under clang-tidy;
# never add a NOLINT to get there (a check that does not suit the project is disabled in .clang-tidy,
# with the reason).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
build=${1:-$root/build}
cd "$root"
status=0

base=$(grep -v '^#' scripts/format-base | head -n1)
paths=(src tests bench fuzz)
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "lint: $base (scripts/format-base) is not in this clone (a shallow one?): formatting not checked" >&2
else
  if [ "$fix" = 1 ]; then
    git-clang-format --force --quiet --extensions cpp,h "$base" -- "${paths[@]}" >/dev/null || true
  fi
  changes=$(git-clang-format --diff --extensions cpp,h "$base" -- "${paths[@]}" || true)
  if grep -q '^diff --git' <<<"$changes"; then
    printf '%s\n' "$changes"
    echo "lint: the changed lines above are not formatted (scripts/lint.sh --fix formats them)" >&2
    status=1
  fi
fi

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
# One member-naming style: m_name. A declaration whose name ends in '_' is the other style
# (virtual_ is an enumerator: 'virtual' is a keyword).
if grep -rnE --include='*.h' --include='*.cpp' '\b[a-z][A-Za-z0-9]*_\s*(;|\{|=[^=])' "${paths[@]}" \
  | grep -v -e '"' -e '\bvirtual_\b'; then
  echo "lint: members are named m_name, not name_ (above)" >&2
  status=1
fi

mapfile -t tidy < <(find "$root/src" -name '*.cpp' | sort)
# run-clang-tidy runs one process per file on every core (LINT_JOBS: fewer); its exit status ignores
# warnings, so they are counted from its output.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -quiet -p "$build" -j "${LINT_JOBS:-$(nproc)}" "${tidy[@]}" >"$log" 2>/dev/null || status=1
if grep -E '(warning|error): ' "$log"; then
  echo "lint: clang-tidy found the above in src/" >&2
  status=1
fi
exit $status
