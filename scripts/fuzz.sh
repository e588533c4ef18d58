#!/usr/bin/env bash
# Builds the libFuzzer targets in build-asan/ (clang; the libraries instrumented too, under
# AddressSanitizer and UndefinedBehaviorSanitizer: the tree scripts/test.sh --sanitize tests in) and
# runs each from a copy of its seed corpus (fuzz/corpus/<target>/).
#   scripts/fuzz.sh                      every target for 10000 executions from seed 1 (what CI
#                                        runs: short, and the same inputs every time)
#   scripts/fuzz.sh --runs N             every target for N executions (the long campaigns)
#   scripts/fuzz.sh --time S             every target for S seconds
#   scripts/fuzz.sh --seed N             libFuzzer's random seed (default 1; 0 picks one)
#   scripts/fuzz.sh [...] fuzz_a fuzz_b  only those targets
#   scripts/fuzz.sh --seeds              writes the seeds again with make_fuzz_seeds (inputs kept
#                                        there by hand stay), runs nothing
# A crash, a leak, a hang or a memory blow-up fails the script and prints the input that did it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/trees.sh"

limit=(-runs=10000)
seed=1
targets=()
seeds_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --seeds) seeds_only=1; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  # The list fuzz/CMakeLists.txt builds (it may run over several lines).
  read -ra targets <<<"$(sed -n '/^set(fuzz_targets/,/)/p' "$root/fuzz/CMakeLists.txt" | tr '\n' ' ' \
    | sed 's/^set(fuzz_targets \([^)]*\)).*$/\1/')"
fi

tree_configure asan
build=$tree
jobs=$(nproc)
if [ $seeds_only -eq 1 ]; then
  cmake --build "$build" --parallel "$jobs" --target make_fuzz_seeds
  "$build/fuzz/make_fuzz_seeds" "$root/fuzz/corpus"
  exit 0
fi
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  if [ -d "$root/fuzz/corpus/$target" ]; then
    cp "$root/fuzz/corpus/$target/"* "$corpus/"
  fi
  log="$work/$target.log"
  echo "== $target: ${limit[*]} -seed=$seed, $(ls "$corpus" | wc -l) seeds"
  started=$SECONDS
  if (cd "$work" && "$build/fuzz/$target" "${limit[@]}" -seed="$seed" -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$target-" "$corpus") >"$log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|^Done " "$log" || tail -n 3 "$log"
    echo "   corpus: $(ls "$corpus" | wc -l) inputs, $((SECONDS - started)) s"
  else
    failed=1
    echo "!! $target failed:"
    tail -n 60 "$log"
    for input in "$work/$target-"*; do
      [ -e "$input" ] || continue
      echo "-- input $(basename "$input") ($(stat -c %s "$input") bytes), base64:"
      base64 -w 76 "$input" | head -n 40
    done
  fi
done
exit $failed
