#!/bin/sh
# Runs the demo story from its CSV files and again compiled to BCS, and
# compares both outputs with the golden file.
# Usage: golden_test.sh RUNNER COMPILER GAME_FOLDER GOLDEN
set -u
runner=$1 compiler=$2 game=$3 golden=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
choices=$(sed -n 's/^# choose: //p' "$golden")

LC_ALL=C.UTF-8 "$runner" --choose "$choices" "$game" > "$work/csv.txt"
echo "exit status $?" >> "$work/csv.txt"
grep -v '^# choose: ' "$golden" > "$work/golden.txt"
diff -u "$work/golden.txt" "$work/csv.txt" || exit 1

cp -R "$game" "$work/game"
for file in "$work"/game/scenario/*.csv; do
  "$compiler" "$file" && rm "$file" || exit 1
done
LC_ALL=C.UTF-8 "$runner" --choose "$choices" "$work/game" > "$work/bcs.txt"
echo "exit status $?" >> "$work/bcs.txt"
diff -u "$work/golden.txt" "$work/bcs.txt" || exit 1
