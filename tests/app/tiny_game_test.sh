#!/bin/sh
# A game of its own (tests/data/tiny_game): built from its sources with
# pictures of its own and the demo's screens' pictures, it carries its own
# identity and credits, its start check finds everything it cannot do
# without, and its story plays to both endings.
# Usage: tiny_game_test.sh BIN_FOLDER SOURCE_ROOT
set -u
bin=$1 root=$2
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "tiny_game_test: $*"; exit 1; }

mkdir -p "$work/source"
cp -r "$root/tests/data/tiny_game/config.cfg" "$root/tests/data/tiny_game/credits.txt" \
      "$root/tests/data/tiny_game/fonts.txt" "$root/tests/data/tiny_game/scenario" "$work/source/"
"$python" -B "$root/demo/art/generate.py" "$work/demo_art" || fail "the demo's pictures were not drawn"
"$python" -B "$root/tests/data/tiny_game/make_pictures.py" "$work/demo_art" "$work/source/pic" ||
  fail "the game's pictures were not drawn"
"$bin/vela-build" "$work/source" "$work/game" > "$work/build.txt" 2>&1 || { cat "$work/build.txt"; fail "the build failed"; }

# Its identity and credits are in its folder.
grep -q '^id=VELA_TEST_LITTLE_LIGHTHOUSE' "$work/game/config.cfg" || { cat "$work/game/config.cfg"; fail "no identity"; }
grep -q '^scenario=scenario.arc' "$work/game/config.cfg" || fail "no [archive]"
cmp -s "$work/source/credits.txt" "$work/game/credits.txt" || fail "the credits were not copied"

# The start check, without a window: it can start; only sounds are missing,
# and they are optional.
env -u DISPLAY "$bin/vela" --check-files "$work/game" > "$work/check.txt" 2>&1 || { cat "$work/check.txt"; fail "it cannot start"; }
grep -q '^the game can start' "$work/check.txt" || { cat "$work/check.txt"; fail "no verdict"; }
grep -q 'does without' "$work/check.txt" && { cat "$work/check.txt"; fail "a picture or a font is missing"; }
grep -q '^  se/se_select01.wav' "$work/check.txt" || { cat "$work/check.txt"; fail "the missing sound is not listed"; }

# Without its title picture it cannot start, and says which file it lacks.
cp -r "$work/game" "$work/broken"
mkdir -p "$work/broken/pic/parts/title"
printf '[archive]\r\nscenario=scenario.arc\r\npic=pic\r\n' > "$work/broken/config.cfg"
env -u DISPLAY "$bin/vela" --check-files "$work/broken" > "$work/broken.txt" 2>&1 && { cat "$work/broken.txt"; fail "a game without pictures can start"; }
grep -q 'pic/parts/title/title.pgx' "$work/broken.txt" || { cat "$work/broken.txt"; fail "the missing picture is not named"; }

# Both endings, from the start label of its identity.
for ending in "1 light" "2 harbour"; do
  set -- $ending
  LC_ALL=C.UTF-8 "$bin/vela-story" --start begin --choose "$1" "$work/game" > "$work/story.txt" 2>&1 ||
    { cat "$work/story.txt"; fail "the story does not play"; }
  grep -q "^--- exit $2\$" "$work/story.txt" || { cat "$work/story.txt"; fail "no ending $2"; }
done
exit 0
