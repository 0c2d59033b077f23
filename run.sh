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

# The window program is not built yet: show what the companions can do on the
# sample cost database and a small estimate.
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "== tarvik-est version"
"$bin/tarvik-est" version
echo "== tarvik-db check $build/DB/DBASE (the sample cost database)"
"$bin/tarvik-db" check "$build/DB/DBASE"
echo "== tarvik-formula eval 'Length * Height - Openings' --var Length=40[ft] --var Height=9[ft] --var Openings=42[sqft]"
"$bin/tarvik-formula" eval 'Length * Height - Openings' --var 'Length=40[ft]' --var 'Height=9[ft]' --var 'Openings=42[sqft]'
echo "== tarvik-est create JOB.EST; tarvik-est add JOB.EST data/demo/items.csv"
"$bin/tarvik-est" create "$work/JOB.EST"
"$bin/tarvik-est" add "$work/JOB.EST" data/demo/items.csv
echo "== tarvik-est check JOB.EST"
"$bin/tarvik-est" check "$work/JOB.EST"
