#!/bin/sh
# Builds a small game from a source folder made here (a UTF-8 story, a PNG
# with its layout, a plain file, a font to bake, a sound) and checks what
# vela-build makes, that a second run makes nothing, that a changed picture
# is made again with only its archive, that the game plays, and that a
# story naming a missing file or holding a script error is not packed.
# Usage: build_test.sh BIN_FOLDER
set -u
bin=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "build_test: $*"; exit 1; }

python3 - "$work/source" <<'PY'
import os, struct, sys, zlib
root = sys.argv[1]
def write(path, data, mode="w"):
    path = os.path.join(root, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as out:
        out.write(data)
def png(width, height, rgba):
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
write("scenario/_project.csv", "%filename%\nmain\n")
write("scenario/_bg.csv", "%no%,%filename%,%info%\n1,bg/room.pgx,部屋\n")
write("scenario/main.csv", "%line%,%seq%,%bg%,%voice%,%effect%,%text%\n1,@start,,,,\n"
      "2,,1,,<se file=bell.wav>,「こんにちは」\n")
write("pic/bg/room.png", png(8, 6, (40, 80, 120, 255)), "wb")
write("pic/bg/room.txt", "frames 2\n")
write("pic/readme.bin", b"taken as it is", "wb")
write("fonts.txt", "# the font\npic/font/text.ft 12 IPAPMincho ascii\n")
write("se/bell.wav", b"RIFF$\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data\0\0\0\0", "wb")
PY

"$bin/vela-build" "$work/source" "$work/game" > "$work/first.txt" 2>&1 || { cat "$work/first.txt"; fail "the first build failed"; }
for archive in scenario pic se voice music; do
  [ -s "$work/game/$archive.arc" ] || fail "no $archive.arc"
done
grep -q '^scenario=scenario.arc' "$work/game/config.cfg" || fail "no [archive] in config.cfg"
listing=$("$bin/vela-archive" list "$work/game/pic.arc")
echo "$listing" | grep -q 'BG/ROOM.PGX' || fail "no picture: $listing"
echo "$listing" | grep -q 'README.BIN' || fail "no plain file: $listing"
echo "$listing" | grep -q 'FONT/TEXT.FT' || fail "no font: $listing"
echo "$listing" | grep -q 'ROOM.TXT\|ROOM.PNG' && fail "the picture's sources were packed: $listing"

# Nothing changed: nothing is made.
"$bin/vela-build" "$work/source" "$work/game" > "$work/second.txt" 2>&1 || { cat "$work/second.txt"; fail "second build"; }
[ "$(grep -v 'the game is in' "$work/second.txt")" = "" ] || { cat "$work/second.txt"; fail "the second run made something"; }

# A changed picture: made again, and only its archive packed.
sleep 1
touch "$work/source/pic/bg/room.png"
"$bin/vela-build" "$work/source" "$work/game" > "$work/third.txt" 2>&1 || { cat "$work/third.txt"; fail "third build"; }
grep -q 'pictures: 1 made as PGX' "$work/third.txt" || { cat "$work/third.txt"; fail "the picture was not made again"; }
grep -q 'packing pic.arc' "$work/third.txt" || fail "pic.arc was not packed again"
grep -q 'packing se.arc\|packing scenario.arc\|story:' "$work/third.txt" && { cat "$work/third.txt"; fail "more than the picture was made"; }

# The game plays from its archives.
LC_ALL=C.UTF-8 "$bin/vela-story" "$work/game" > "$work/story.txt" 2>&1 || { cat "$work/story.txt"; fail "the story does not play"; }
grep -q 'text 「こんにちは」' "$work/story.txt" || { cat "$work/story.txt"; fail "the page is missing"; }

# A story that names a missing file, or holds a script error, is not packed.
cp "$work/source/scenario/main.csv" "$work/main.csv"
printf '3,,,missing.ogg,,声\n' >> "$work/source/scenario/main.csv"
"$bin/vela-build" "$work/source" "$work/game" > "$work/missing.txt" 2>&1 && fail "a missing voice was packed"
grep -q 'voice/missing.ogg' "$work/missing.txt" || { cat "$work/missing.txt"; fail "the missing file was not named"; }
cp "$work/main.csv" "$work/source/scenario/main.csv"
printf '3,$go nowhere,,,,\n' >> "$work/source/scenario/main.csv"
"$bin/vela-build" "$work/source" "$work/game" > "$work/error.txt" 2>&1 && fail "a script error was packed"
grep -q 'nowhere' "$work/error.txt" || { cat "$work/error.txt"; fail "the script error was not shown"; }
exit 0
