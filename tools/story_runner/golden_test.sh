#!/bin/sh
# Runs the test story (tests/data/scenario) from its CSV files, again compiled to BCS, and again
# packed into an archive that config.cfg names, and compares every output
# with the golden file. The golden file's "# choose: " line gives the menu
# answers, an "# options: " line further options of the runner.
# Usage: golden_test.sh RUNNER COMPILER GAME_FOLDER GOLDEN [ARCHIVER]
set -u
runner=$1 compiler=$2 game=$3 golden=$4 archiver=${5:-}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
choices=$(sed -n 's/^# choose: //p' "$golden")
options=$(sed -n 's/^# options: //p' "$golden")

LC_ALL=C.UTF-8 "$runner" $options --choose "$choices" "$game" > "$work/csv.txt"
echo "exit status $?" >> "$work/csv.txt"
grep -v '^# choose: \|^# options: ' "$golden" > "$work/golden.txt"
diff -u "$work/golden.txt" "$work/csv.txt" || exit 1

cp -R "$game" "$work/game"
for file in "$work"/game/scenario/*.csv; do
  "$compiler" "$file" && rm "$file" || exit 1
done
LC_ALL=C.UTF-8 "$runner" $options --choose "$choices" "$work/game" > "$work/bcs.txt"
echo "exit status $?" >> "$work/bcs.txt"
diff -u "$work/golden.txt" "$work/bcs.txt" || exit 1

[ -n "$archiver" ] || exit 0
mkdir "$work/packed"
"$archiver" pack "$work/game/scenario" "$work/packed/scenario.arc" > /dev/null || exit 1
printf '[archive]\r\nscenario=scenario.arc\r\n' > "$work/packed/config.cfg"
LC_ALL=C.UTF-8 "$runner" $options --choose "$choices" "$work/packed" > "$work/arc.txt"
echo "exit status $?" >> "$work/arc.txt"
diff -u "$work/golden.txt" "$work/arc.txt" || exit 1
