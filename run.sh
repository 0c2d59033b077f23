#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the sample
# database. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup/deps.sh
tarvik_install_deps

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF >/dev/null
ninja -C "$build"

if [ -x "$build/bin/tarvik" ]; then
  exec "$build/bin/tarvik" "$@"
fi

# The window program is not built yet: show what the companions can do.
echo "== tarvik-est version"
"$build/bin/tarvik-est" version
echo "== tarvik-est message 16 JOB.EST"
"$build/bin/tarvik-est" message 16 JOB.EST
echo "== tarvik-est message 661 Wall Area"
"$build/bin/tarvik-est" message 661 "Wall Area"
