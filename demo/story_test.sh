#!/bin/sh
# Converts the demo's story sources with vela-csv into a game folder of its
# own and plays one route with the headless story runner against its golden
# output: from the CSV files, compiled to BCS, and packed into an archive
# (tools/story_runner/golden_test.sh).
# Usage: story_test.sh CONVERTER RUNNER COMPILER SOURCES GOLDEN [ARCHIVER]
set -u
converter=$1 runner=$2 compiler=$3 sources=$4 golden=$5 archiver=${6:-}
here=$(dirname "$0")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game/scenario"
"$converter" --warnings-as-errors -d "$work/game/scenario" "$sources"/scenario/*.csv || exit 1
"$here/../tools/story_runner/golden_test.sh" "$runner" "$compiler" "$work/game" "$golden" $archiver
