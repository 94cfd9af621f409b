"""Pictographs of the message font (parts/gaiji/), rule pictures of the scene
fades (rule/) and the sepia overlay of the #sep plane (sys/)."""
import math

import cairo

from draw import Picture, ellipse, fill, polygon, rgb

INK = rgb("#F2F8F9")
EDGE = rgb("#1D3663")


def heart(size):
    pic = Picture(size, size, comment="a heart for the character ▼")
    ctx = pic.ctx
    s = size / 24
    ctx.scale(s, s)
    ctx.move_to(12, 21)
    ctx.curve_to(2, 14, 1, 8, 4, 5)
    ctx.curve_to(7, 2, 11, 3, 12, 7)
    ctx.curve_to(13, 3, 17, 2, 20, 5)
    ctx.curve_to(23, 8, 22, 14, 12, 21)
    ctx.close_path()
    ctx.set_source_rgba(*rgb("#FF6F91"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb("#FFFFFF"))
    ctx.set_line_width(1.4)
    ctx.stroke()
    return pic


def dot():
    pic = Picture(10, 10, comment="the emphasis dot ●")
    pic.ctx.arc(5, 5, 2.6, 0, 2 * math.pi)
    fill(pic.ctx, INK)
    return pic


def face_mark(kind):
    """A 24 x 24 face pictograph drawn in the message text's colours."""
    pic = Picture(24, 24, comment="the face pictograph " + kind)
    ctx = pic.ctx
    ctx.arc(12, 12, 10, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb("#FFE9A8"))
    ctx.fill_preserve()
    ctx.set_source_rgba(*EDGE)
    ctx.set_line_width(1.5)
    ctx.stroke()
    ctx.set_line_width(1.6)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)

    def eyes_dots():
        for x in (8.5, 15.5):
            ctx.arc(x, 10, 1.3, 0, 2 * math.pi)
            fill(ctx, EDGE)

    def line(*points):
        ctx.move_to(*points[0])
        for p in points[1:]:
            ctx.line_to(*p)
        ctx.set_source_rgba(*EDGE)
        ctx.stroke()

    if kind == "odoroki":  # surprised
        for x in (8.5, 15.5):
            ctx.arc(x, 9.5, 1.8, 0, 2 * math.pi)
            fill(ctx, EDGE)
        ellipse(ctx, 12, 16, 2, 2.6)
        fill(ctx, EDGE)
    elif kind == "ikari":  # angry
        line((6, 7), (10, 9))
        line((18, 7), (14, 9))
        eyes_dots()
        line((9, 17), (12, 15), (15, 17))
    elif kind == "ase":  # sweat
        eyes_dots()
        line((9, 16), (15, 16))
        ctx.move_to(19, 3)
        ctx.curve_to(22, 7, 21, 9, 19, 9)
        ctx.curve_to(17, 9, 16, 7, 19, 3)
        fill(ctx, rgb("#6FC3FF"))
    elif kind == "naki":  # crying
        line((7, 10), (10, 10))
        line((14, 10), (17, 10))
        line((9, 17), (12, 15), (15, 17))
        ctx.rectangle(7.5, 11, 2, 7)
        ctx.rectangle(14.5, 11, 2, 7)
        fill(ctx, rgb("#6FC3FF"))
    elif kind == "tere":  # bashful
        eyes_dots()
        line((9, 16), (12, 17.5), (15, 16))
        for x in (6.5, 17.5):
            ellipse(ctx, x, 14, 2.6, 1.6)
            fill(ctx, rgb("#FF8A9A", 0.8))
    elif kind == "warai":  # laughing
        ctx.move_to(6.5, 11)
        ctx.curve_to(7.5, 7.5, 9.5, 7.5, 10.5, 11)
        ctx.move_to(13.5, 11)
        ctx.curve_to(14.5, 7.5, 16.5, 7.5, 17.5, 11)
        ctx.set_source_rgba(*EDGE)
        ctx.stroke()
        ctx.move_to(8, 14)
        ctx.curve_to(9, 19, 15, 19, 16, 14)
        ctx.close_path()
        fill(ctx, rgb("#C8505A"))
    elif kind == "utsumuki":  # looking down
        line((7, 12), (10, 13))
        line((14, 13), (17, 12))
        line((10, 18), (14, 18))
    return pic


def dash():
    pic = Picture(24, 24, comment="the long dash ――")
    rect = (0, 11, 24, 2.2)
    pic.ctx.rectangle(*rect)
    fill(pic.ctx, INK)
    return pic


def gaiji():
    pictures = {"heart12": heart(12), "heart16": heart(16), "heart24": heart(24), "dot": dot(), "dash": dash()}
    for kind in ["odoroki", "ikari", "ase", "naki", "tere", "warai", "utsumuki"]:
        pictures[kind] = face_mark(kind)
    return pictures


def rule(kind):
    """A grey rule: darker pixels change first in a rule cross fade."""
    pic = Picture(800, 600, comment="rule picture: " + kind)
    ctx = pic.ctx
    if kind == "wipe":
        gradient = cairo.LinearGradient(0, 0, 800, 0)
        gradient.add_color_stop_rgb(0, 0, 0, 0)
        gradient.add_color_stop_rgb(1, 1, 1, 1)
        ctx.rectangle(0, 0, 800, 600)
        ctx.set_source(gradient)
        ctx.fill()
    elif kind == "circle":
        gradient = cairo.RadialGradient(400, 300, 0, 400, 300, 500)
        gradient.add_color_stop_rgb(0, 0, 0, 0)
        gradient.add_color_stop_rgb(1, 1, 1, 1)
        ctx.rectangle(0, 0, 800, 600)
        ctx.set_source(gradient)
        ctx.fill()
    elif kind == "stripes":
        for x in range(0, 800, 50):
            gradient = cairo.LinearGradient(x, 0, x + 50, 0)
            gradient.add_color_stop_rgb(0, 0, 0, 0)
            gradient.add_color_stop_rgb(1, 1, 1, 1)
            ctx.rectangle(x, 0, 50, 600)
            ctx.set_source(gradient)
            ctx.fill()
    return pic


def rules():
    return {kind: rule(kind) for kind in ("wipe", "circle", "stripes")}


def sepia():
    pic = Picture(800, 600, comment="the sepia overlay of memories (#sep)")
    ctx = pic.ctx
    ctx.rectangle(0, 0, 800, 600)
    fill(ctx, rgb("#7A5A30", 0.35))
    vignette = cairo.RadialGradient(400, 300, 200, 400, 300, 520)
    vignette.add_color_stop_rgba(0, 0.3, 0.2, 0.1, 0)
    vignette.add_color_stop_rgba(1, 0.3, 0.2, 0.1, 0.55)
    ctx.rectangle(0, 0, 800, 600)
    ctx.set_source(vignette)
    ctx.fill()
    return pic
