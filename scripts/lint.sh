#!/usr/bin/env bash
# Lint, as CI runs it (.ci/run):
#   - clang-format: every line of C++ (src/, tests/, bench/, fuzz/) changed since the commit in
#     scripts/lint-base, committed or not, is formatted (.clang-format). Older lines are left as
#     they stand, so nobody's work is reformatted under them.
#   - members are named m_name (a declaration of name_ fails);
#   - clang-tidy: every source file of src/ changed since scripts/lint-base passes the checks of
#     .clang-tidy (scripts/tidy.sh; `scripts/tidy.sh --all` checks the whole tree); any warning fails.
#   scripts/lint.sh          check
#   scripts/lint.sh --fix    format the changed lines in place first
# The rule for what lands: the lines you changed are formatted and src/ stays clean under clang-tidy;
# never add a NOLINT to get there (a check that does not suit the project is disabled in .clang-tidy,
# with the reason). The one exception: a function that must stay over the cognitive-complexity
# threshold carries NOLINT(readability-function-cognitive-complexity) with the reason beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
cd "$root"
status=0

base=$(grep -v '^#' scripts/lint-base | head -n1)
paths=(src tests bench fuzz)
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "lint: $base (scripts/lint-base) is not in this clone (a shallow one?): formatting not checked" >&2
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

# One member-naming style: m_name. A declaration whose name ends in '_' is the other style
# (virtual_ is an enumerator: 'virtual' is a keyword).
if grep -rnE --include='*.h' --include='*.cpp' '\b[a-z][A-Za-z0-9]*_\s*(;|\{|=[^=])' "${paths[@]}" \
  | grep -v -e '"' -e '\bvirtual_\b'; then
  echo "lint: members are named m_name, not name_ (above)" >&2
  status=1
fi

"$root/scripts/tidy.sh" || status=1
exit $status
