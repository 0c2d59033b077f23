#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then fuzzes every harness
# briefly within one overall budget. Exits non-zero on any failure.
#
#   ./test.sh                 everything
#   TARVIK_FUZZ_SECONDS=0     skip the fuzzing
#   TARVIK_JOBS=4             build and test with 4 jobs (default: all processors)
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup/deps.sh
tarvik_install_deps

build=build/test
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVIK_SANITIZE=ON -DTARVIK_WERROR=ON -DTARVIK_FUZZ=ON >/dev/null
jobs=${TARVIK_JOBS:-$(nproc)}
ninja -C "$build" -j "$jobs"

export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

# Fuzzing: the budget is shared among the harnesses, at least 5 seconds each.
budget=${TARVIK_FUZZ_SECONDS:-120}
[ "$budget" -gt 0 ] || exit 0
mapfile -t fuzzers < <(grep -v '^$' "$build/fuzzers.txt" || true)
[ ${#fuzzers[@]} -gt 0 ] || exit 0
each=$(( budget / ${#fuzzers[@]} ))
[ "$each" -ge 5 ] || each=5
# The harnesses write their inputs to temporary files: memory is faster than disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts"
for f in "${fuzzers[@]}"; do
  corpus="$work/$f"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$f" ] && cp -r "fuzz/corpus/$f/." "$corpus/"
  echo "fuzz $f: ${each}s"
  "$build/fuzz/$f" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$f-" "$corpus" 2>"$work/$f.log" || {
    tail -n 60 "$work/$f.log"
    echo "fuzz $f failed; the input is in $build/fuzz-artifacts/"
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$work/$f.log" || true
done
