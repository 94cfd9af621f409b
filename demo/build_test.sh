#!/bin/sh
# Builds the whole demo game into a folder of its own, as demo/build does for
# a player, and plays a route from its archives against the golden output.
# Usage: build_test.sh BIN_FOLDER GOLDEN
set -u
bin=$1 golden=$2
here=$(dirname "$0")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$here/build" --bin "$bin" --out "$work" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
for archive in scenario pic se voice music; do
  [ -s "$work/game/$archive.arc" ] || { echo "no $archive.arc"; exit 1; }
done
# The game checks clean: no script error, no missing file, no warning.
"$bin/vela-check" --warnings-as-errors "$work/game" > "$work/check.txt" 2>&1 || { cat "$work/check.txt"; exit 1; }
choices=$(sed -n 's/^# choose: //p' "$golden")
LC_ALL=C.UTF-8 "$bin/vela-story" --choose "$choices" "$work/game" > "$work/run.txt"
echo "exit status $?" >> "$work/run.txt"
grep -v '^# choose: ' "$golden" | diff -u - "$work/run.txt"
