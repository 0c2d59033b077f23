#!/usr/bin/env bash
# Builds the start-up benchmark in the release benchmark build and runs it on
# a private Xvfb display (or on DISPLAY when TARVIK_BENCH_DISPLAY=1).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF >/dev/null
ninja -C "$build" -j "${TARVIK_JOBS:-4}" startup_bench
if [ "${TARVIK_BENCH_DISPLAY:-0}" = 1 ]; then
  exec "$build/bench/shell/startup_bench"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/shell/startup_bench"
