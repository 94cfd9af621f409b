#!/bin/sh
# Converts the demo's story sources with vela-csv and plays every
# combination of its menu choices: no row and no label may be left
# unreached.
# Usage: coverage_test.sh CONVERTER RUNNER SOURCES
set -u
converter=$1 runner=$2 sources=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game/scenario"
"$converter" --warnings-as-errors -d "$work/game/scenario" "$sources"/scenario/*.csv || exit 1
LC_ALL=C.UTF-8 "$runner" --coverage "$work/game"
