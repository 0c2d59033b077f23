#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the sample
# database. Arguments are passed to the program (an estimate file to open,
# /nosplash to skip the splash window).
set -euo pipefail
cd "$(dirname "$0")"
. tools/setup/deps.sh
tarvik_install_deps

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF >/dev/null
ninja -C "$build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set); start it from a desktop session, or under Xvfb:" >&2
  echo "  xvfb-run -a ./run.sh" >&2
  exit 1
fi
# The sample database is built beside the program (build/release/DB) and
# copied into the settings directory on the first start.
exec "$build/bin/tarvik" "$@"
