#!/usr/bin/python3
"""The little lighthouse's pictures, as an author of a new game makes them:
its own background, opening logo, title screen and title (drawn here with
the demo's drawing helpers), and the screens' pictures it takes from the
demo as they are (docs/authoring.md, "Your first game": the buttons of the
title, the text window, the menus, the dialogs, the toolbar, the
pictographs).

    make_pictures.py DEMO_ART PIC

DEMO_ART is the demo's generated pictures (demo/art/generate.py DEMO_ART);
PIC is the game's source folder pic/.
"""
import math
import os
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(ROOT, "demo", "art"))

from draw import Picture, fill, rgb, star, star_field, text, vertical_gradient  # noqa: E402

SEA = rgb("#0B2A40")
NIGHT = rgb("#060B1E")
LIGHT = rgb("#FFE9A8")
WHITE = rgb("#FFFFFF")


def shore():
    pic = Picture(800, 600, comment="the cape at night, with the lighthouse")
    ctx = pic.ctx
    vertical_gradient(ctx, 0, 0, 800, 400, [(0, NIGHT), (1, rgb("#1B3560"))])
    star_field(ctx, 0, 0, 800, 380, 90, seed=7)
    vertical_gradient(ctx, 0, 380, 800, 220, [(0, rgb("#163A58")), (1, SEA)])
    # The beam and the tower on the cape.
    ctx.move_to(448, 262)
    ctx.line_to(0, 300)
    ctx.line_to(0, 420)
    ctx.close_path()
    fill(ctx, rgb("#FFE9A8", 0.18))
    ctx.rectangle(430, 270, 36, 200)
    fill(ctx, rgb("#E8E4DA"))
    ctx.rectangle(422, 250, 52, 22)
    fill(ctx, LIGHT)
    ctx.move_to(300, 600)
    ctx.curve_to(360, 470, 520, 450, 800, 470)
    ctx.line_to(800, 600)
    ctx.close_path()
    fill(ctx, rgb("#1A2A22"))
    return pic


def opening_logo():
    pic = Picture(800, 600, comment="the maker's logo")
    ctx = pic.ctx
    ctx.rectangle(0, 0, 800, 600)
    fill(ctx, rgb("#F4F1E8"))
    text(ctx, "テストの作者", 400, 320, 40, rgb("#23303A"), align="center")
    return pic


def title_screen(background):
    pic = Picture(800, 600, comment="the title screen: the cape, and where the buttons and the title go")
    ctx = pic.ctx
    ctx.set_source_surface(background.surface, 0, 0)
    ctx.paint()
    for i in range(5):
        pic.layer("%btn", (560, 300 + i * 52, 760, 344 + i * 52))
    pic.layer("%logo", (40, 60, 480, 236))
    pic.layer("%logo_bk", (20, 40, 500, 256))
    return pic


def title_logo():
    # The title screen shows the logo 16 pixels left of the screen's edge:
    # the title is drawn from x 56, where %logo begins (40), in a picture
    # whose middle is the title's middle.
    pic = Picture(552, 176, comment="the game's title, drawn from x 56 (the title shows the picture at x -16)")
    ctx = pic.ctx
    text(ctx, "小さな灯台", 66, 130, 72, WHITE, font="IPAPMincho", edge=rgb("#0B2A40"), edge_width=5)
    star(ctx, 470, 50, 16)
    fill(ctx, LIGHT)
    return pic


def logo_backdrop():
    pic = Picture(480, 216, comment="a soft light behind the title")
    ctx = pic.ctx
    ctx.save()
    ctx.translate(240, 108)
    ctx.scale(1, 108 / 240)
    ctx.arc(0, 0, 240, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 0.91, 0.66, 0.22)
    ctx.fill()
    ctx.restore()
    return pic


def copy_from_demo(demo_art, pic):
    """The screens' pictures the demo offers as they are."""
    for folder in ("common", "frame", "toolbar", "gaiji"):
        shutil.copytree(os.path.join(demo_art, "parts", folder), os.path.join(pic, "parts", folder),
                        dirs_exist_ok=True)
    for name in ("title_btn.png", "title_btn.txt"):
        os.makedirs(os.path.join(pic, "parts", "title"), exist_ok=True)
        shutil.copy(os.path.join(demo_art, "parts", "title", name), os.path.join(pic, "parts", "title", name))


def main(demo_art, pic):
    copy_from_demo(demo_art, pic)
    background = shore()
    background.save(os.path.join(pic, "bg", "shore"))
    opening_logo().save(os.path.join(pic, "parts", "title", "torv"))
    title_screen(background).save(os.path.join(pic, "parts", "title", "title"))
    title_logo().save(os.path.join(pic, "parts", "title", "title_logo"))
    logo_backdrop().save(os.path.join(pic, "parts", "title", "logo_bk"))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_pictures.py DEMO_ART PIC")
    main(sys.argv[1], sys.argv[2])
