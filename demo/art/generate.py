#!/usr/bin/python3
"""Generates every picture of the demo game as PNG files with their
descriptions, in the layout of the game's picture folder:

    OUT/bg/*.png            backgrounds (table _bg)
    OUT/ev/*.png            event pictures and thumbnails (table _cg)
    OUT/st/NAME.txt         a character's layers (table _stand) for an STX file,
    OUT/st/NAME/*.png       with its layer pictures
    OUT/rule/*.png          rule pictures of the scene fades
    OUT/sys/sep.png         the overlay of "#sep"
    OUT/parts/...           every picture the screens read, pictographs included

A picture with cells or named layers has NAME.txt next to NAME.png (see
draw.py for its form). Usage: generate.py OUT
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import events  # noqa: E402
import interface  # noqa: E402
import people  # noqa: E402
import scenery  # noqa: E402
import small  # noqa: E402


def main(out):
    backgrounds = scenery.all_backgrounds()
    for name, pic in backgrounds.items():
        pic.save(os.path.join(out, "bg", name))
    for name, pic in events.all_events(backgrounds).items():
        pic.save(os.path.join(out, "ev", name))
    for character in people.CAST:
        layers, description = people.layers_of(character)
        folder = os.path.join(out, "st", character.name)
        os.makedirs(folder, exist_ok=True)
        for name, (surface, _) in layers.items():
            surface.write_to_png(os.path.join(folder, name + ".png"))
        with open(os.path.join(out, "st", character.name + ".txt"), "w", encoding="utf-8") as text:
            text.write(description)
    for name, pic in small.rules().items():
        pic.save(os.path.join(out, "rule", name))
    small.sepia().save(os.path.join(out, "sys", "sep"))
    for name, pic in small.gaiji().items():
        pic.save(os.path.join(out, "parts", "gaiji", name))
    for name, pic in interface.all_parts(backgrounds).items():
        pic.save(os.path.join(out, "parts", name))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: generate.py OUT")
    main(sys.argv[1])
