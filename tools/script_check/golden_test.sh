#!/bin/sh
# Checks the fixture game with planted faults (tests/data/script_check): the
# report must be the golden debug.txt byte for byte, the printed findings
# the golden printed.txt, and the exit status 1.
# Usage: golden_test.sh CHECKER DATA_FOLDER
set -u
checker=$1 data=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp -R "$data/game" "$work/game"
LC_ALL=C.UTF-8 "$checker" --report "$work/debug.txt" "$work/game" > "$work/printed.txt" 2> "$work/stderr.txt"
status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; cat "$work/stderr.txt"; exit 1; }
cmp "$data/debug.txt" "$work/debug.txt" || exit 1
diff -u "$data/printed.txt" "$work/printed.txt" || exit 1
# The check writes nothing into the game's folder.
for made in save savestream; do
  [ ! -e "$work/game/$made" ] || { echo "the check made $made in the game folder"; exit 1; }
done
