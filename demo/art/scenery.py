"""Backgrounds of the demo (800 x 600): a seaside town by day, evening and night."""
import math

import cairo

from draw import (Picture, Random, ellipse, fill, fill_stroke, meteor, mix, polygon, rgb, rounded_rect, sparkle, star,
                  star_field, text, vertical_gradient)

W, H = 800, 600

SKIES = {
    "day": [(0, rgb("#5AA8E0")), (0.6, rgb("#A9D8F2")), (1, rgb("#E4F4FB"))],
    "evening": [(0, rgb("#46457E")), (0.45, rgb("#C97B86")), (0.75, rgb("#F4A574")), (1, rgb("#FFD99A"))],
    "night": [(0, rgb("#070E26")), (0.6, rgb("#16285A")), (1, rgb("#2C477D"))],
}
SEAS = {
    "day": (rgb("#2F86C2"), rgb("#5DB4E0")),
    "evening": (rgb("#5A5A8E"), rgb("#E39A7E")),
    "night": (rgb("#0C1A3C"), rgb("#1C3263")),
}
GRASS = {"day": rgb("#7CC26A"), "evening": rgb("#8E8E5E"), "night": rgb("#1F3A3A")}
SHADE = {"day": 0.0, "evening": 0.25, "night": 0.6}  # how much buildings darken


def shaded(colour, time):
    """A colour as seen at the given time of day."""
    dark = {"day": rgb("#000000"), "evening": rgb("#3A2A55"), "night": rgb("#0A1230")}[time]
    return mix(colour, dark, SHADE[time])


def sky(ctx, time, horizon=H):
    vertical_gradient(ctx, 0, 0, W, horizon, SKIES[time])
    if time == "night":
        star_field(ctx, 0, 0, W, horizon * 0.9, 260, seed=7)
    if time == "evening":
        star_field(ctx, 0, 0, W, horizon * 0.25, 25, seed=11, colour=(1, 1, 1, 0.7))


def clouds(ctx, time, seed, y_range=(60, 220), count=5):
    colour = {"day": rgb("#FFFFFF", 0.9), "evening": rgb("#FFD2B0", 0.8), "night": rgb("#3A4E80", 0.5)}[time]
    rand = Random(seed)
    for _ in range(count):
        x, y = rand.uniform(-50, W), rand.uniform(*y_range)
        width = rand.uniform(90, 180)
        for k in range(4):
            ellipse(ctx, x + k * width / 4, y - (k % 2) * 10, width / 4.2, width / 7)
        ellipse(ctx, x + width * 0.4, y + 6, width * 0.55, width / 10)
        fill(ctx, colour)


def sea(ctx, time, top, bottom=H, seed=3):
    far, near = SEAS[time]
    vertical_gradient(ctx, 0, top, W, bottom - top, [(0, far), (1, near)])
    rand = Random(seed)
    glint = {"day": rgb("#FFFFFF", 0.55), "evening": rgb("#FFE2B0", 0.6), "night": rgb("#BFD4FF", 0.35)}[time]
    for _ in range(40):
        y = rand.uniform(top + 4, bottom)
        x = rand.uniform(0, W)
        length = 8 + (y - top) / (bottom - top + 1) * 40
        ctx.rectangle(x, y, length, 1.5)
        fill(ctx, glint)


def moon(ctx, x, y, r):
    ctx.arc(x, y, r * 2.2, 0, 2 * math.pi)
    glow = cairo.RadialGradient(x, y, r, x, y, r * 2.2)
    glow.add_color_stop_rgba(0, 1, 0.97, 0.85, 0.35)
    glow.add_color_stop_rgba(1, 1, 0.97, 0.85, 0)
    ctx.set_source(glow)
    ctx.fill()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    fill(ctx, rgb("#FFF6D8"))


def sun_glow(ctx, x, y, r, colour):
    glow = cairo.RadialGradient(x, y, 0, x, y, r)
    glow.add_color_stop_rgba(0, *colour)
    glow.add_color_stop_rgba(1, *(colour[:3] + (0,)))
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(glow)
    ctx.fill()


def lighthouse(ctx, x, base, height, time, lit=False):
    w_bottom, w_top = height * 0.22, height * 0.14
    body = shaded(rgb("#F7F7F2"), time)
    stripe = shaded(rgb("#D8484A"), time)
    polygon(ctx, [(x - w_bottom / 2, base), (x + w_bottom / 2, base), (x + w_top / 2, base - height),
                  (x - w_top / 2, base - height)])
    fill(ctx, body)
    for k in (0.3, 0.62):
        y0, y1 = base - height * k, base - height * (k + 0.12)
        half0 = (w_bottom + (w_top - w_bottom) * k) / 2
        half1 = (w_bottom + (w_top - w_bottom) * (k + 0.12)) / 2
        polygon(ctx, [(x - half0, y0), (x + half0, y0), (x + half1, y1), (x - half1, y1)])
        fill(ctx, stripe)
    top = base - height
    ctx.rectangle(x - w_top * 0.55, top - height * 0.13, w_top * 1.1, height * 0.13)
    fill(ctx, shaded(rgb("#FFF3B0"), time) if not lit else rgb("#FFF3B0"))
    polygon(ctx, [(x - w_top * 0.7, top - height * 0.13), (x + w_top * 0.7, top - height * 0.13),
                  (x, top - height * 0.25)])
    fill(ctx, stripe)
    if lit:
        beam = cairo.LinearGradient(x, 0, x + 260, 0)
        beam.add_color_stop_rgba(0, 1, 0.96, 0.7, 0.45)
        beam.add_color_stop_rgba(1, 1, 0.96, 0.7, 0)
        polygon(ctx, [(x, top - height * 0.07), (x + 300, top - height * 0.3), (x + 300, top + height * 0.12)])
        ctx.set_source(beam)
        ctx.fill()


def dome(ctx, x, base, r, time, lit_window=False, open_slit=False):
    wall = shaded(rgb("#EEF1F4"), time)
    roof = shaded(rgb("#FDFDFD"), time)
    ctx.rectangle(x - r, base - r * 0.8, 2 * r, r * 0.8)
    fill(ctx, wall)
    ctx.arc(x, base - r * 0.8, r * 1.02, math.pi, 2 * math.pi)
    fill(ctx, roof)
    if open_slit:
        ctx.rectangle(x - r * 0.12, base - r * 1.82, r * 0.24, r * 0.95)
        fill(ctx, shaded(rgb("#22304F"), time))
    ctx.arc(x, base - r * 0.8, r * 1.02, math.pi, 2 * math.pi)
    ctx.set_source_rgba(*shaded(rgb("#B9C2CC"), time))
    ctx.set_line_width(2)
    ctx.stroke()
    door = rgb("#F7D27A") if lit_window else shaded(rgb("#6E7F96"), time)
    rounded_rect(ctx, x - r * 0.15, base - r * 0.55, r * 0.3, r * 0.55, 4)
    fill(ctx, door)
    ctx.arc(x + r * 0.55, base - r * 0.45, r * 0.12, 0, 2 * math.pi)
    fill(ctx, door)


def hill(ctx, time, top_y, seed=5):
    ctx.move_to(0, H)
    ctx.line_to(0, top_y + 90)
    ctx.curve_to(180, top_y - 20, 520, top_y - 30, 800, top_y + 70)
    ctx.line_to(800, H)
    ctx.close_path()
    grass = GRASS[time]
    gradient = cairo.LinearGradient(0, top_y, 0, H)
    gradient.add_color_stop_rgba(0, *grass)
    gradient.add_color_stop_rgba(1, *mix(grass, rgb("#1E4A2A"), 0.45))
    ctx.set_source(gradient)
    ctx.fill()
    rand = Random(seed)
    for _ in range(70):
        x, y = rand.uniform(0, W), rand.uniform(top_y + 60, H)
        ctx.move_to(x, y)
        ctx.line_to(x + 3, y - 9)
        ctx.set_source_rgba(*mix(grass, rgb("#FFFFFF"), 0.25))
        ctx.set_line_width(1.5)
        ctx.stroke()


def house(ctx, x, base, w, h, wall, roof, time, lit=False):
    ctx.rectangle(x, base - h, w, h)
    fill(ctx, shaded(rgb(wall), time))
    polygon(ctx, [(x - 6, base - h), (x + w / 2, base - h - h * 0.45), (x + w + 6, base - h)])
    fill(ctx, shaded(rgb(roof), time))
    window = rgb("#FFE08A") if lit else shaded(rgb("#9CC3DA"), time)
    ctx.rectangle(x + w * 0.2, base - h * 0.7, w * 0.22, h * 0.3)
    fill(ctx, window)
    ctx.rectangle(x + w * 0.58, base - h * 0.7, w * 0.22, h * 0.3)
    fill(ctx, window)


def town(ctx, time, base, seed=9):
    rand = Random(seed)
    palette = [("#F2E6D0", "#D9694F"), ("#E8F0F2", "#4F7FA8"), ("#F6EEDC", "#7A9E6B"), ("#EEE4E4", "#C9866A")]
    x = -10
    while x < W:
        w = rand.uniform(40, 70)
        h = rand.uniform(28, 48)
        wall, roof = palette[int(rand.uniform(0, len(palette) - 0.01))]
        house(ctx, x, base, w, h, wall, roof, time, lit=time != "day" and rand.next() > 0.4)
        x += w + rand.uniform(4, 16)


def guardrail(ctx, y, time):
    colour = shaded(rgb("#F4F4F4"), time)
    for x in range(0, W + 1, 80):
        ctx.rectangle(x, y, 8, 60)
        fill(ctx, colour)
    ctx.rectangle(0, y + 8, W, 12)
    fill(ctx, colour)
    ctx.rectangle(0, y + 30, W, 8)
    fill(ctx, shaded(rgb("#D8D8D8"), time))


def utility_pole(ctx, x, top, base, time):
    ctx.rectangle(x - 5, top, 10, base - top)
    fill(ctx, shaded(rgb("#8D8A85"), time))
    ctx.rectangle(x - 30, top + 20, 60, 6)
    fill(ctx, shaded(rgb("#6F6C68"), time))


def road_scene(time):
    pic = Picture(W, H, comment="seaside road (%s)" % time)
    ctx = pic.ctx
    sky(ctx, time, 330)
    clouds(ctx, time, seed=21)
    if time == "evening":
        sun_glow(ctx, 640, 318, 160, rgb("#FFE6A0", 0.9))
        ctx.arc(640, 318, 28, 0, 2 * math.pi)
        fill(ctx, rgb("#FFF1C8"))
    sea(ctx, time, 320, 430)
    # A cape with the lighthouse on the right, the hill with the dome on the left.
    ctx.move_to(560, 330)
    ctx.curve_to(620, 300, 700, 290, 800, 296)
    ctx.line_to(800, 340)
    ctx.line_to(560, 340)
    fill(ctx, shaded(rgb("#5E9A5A"), time))
    lighthouse(ctx, 720, 300, 90, time, lit=time != "day")
    ctx.move_to(0, 330)
    ctx.curve_to(60, 230, 200, 210, 300, 330)
    fill(ctx, shaded(rgb("#6DAF63"), time))
    dome(ctx, 150, 246, 26, time)
    # Road and guardrail in front.
    vertical_gradient(ctx, 0, 430, W, 170, [(0, shaded(rgb("#9A9A9E"), time)), (1, shaded(rgb("#6E6E74"), time))])
    ctx.rectangle(0, 520, W, 6)
    fill(ctx, shaded(rgb("#F2F2F2"), time))
    guardrail(ctx, 392, time)
    utility_pole(ctx, 470, 120, 440, time)
    ctx.move_to(0, 150)
    ctx.curve_to(250, 185, 420, 170, 470, 142)
    ctx.curve_to(560, 160, 700, 170, 800, 150)
    ctx.set_source_rgba(*shaded(rgb("#3C3C3C", 0.8), time))
    ctx.set_line_width(2)
    ctx.stroke()
    return pic


def station():
    time = "day"
    pic = Picture(W, H, comment="Shiomi station")
    ctx = pic.ctx
    sky(ctx, time, 360)
    clouds(ctx, time, seed=31)
    sea(ctx, time, 330, 380)
    town(ctx, time, 380, seed=33)
    # Platform.
    vertical_gradient(ctx, 0, 380, W, 220, [(0, rgb("#C9C4BA")), (1, rgb("#A29C90"))])
    ctx.rectangle(0, 440, W, 14)
    fill(ctx, rgb("#F2D24B"))
    for x in range(0, W, 24):
        ctx.rectangle(x, 442, 12, 10)
        fill(ctx, rgb("#E0BE36"))
    # Canopy with pillars.
    polygon(ctx, [(0, 60), (W, 40), (W, 90), (0, 108)])
    fill(ctx, rgb("#EDEDE8"))
    polygon(ctx, [(0, 108), (W, 90), (W, 100), (0, 118)])
    fill(ctx, rgb("#B8B8B0"))
    for x in (90, 400, 710):
        ctx.rectangle(x - 9, 100, 18, 380)
        fill(ctx, rgb("#7E8B99"))
    # Station name board.
    rounded_rect(ctx, 250, 190, 300, 90, 8)
    fill_stroke(ctx, rgb("#FFFFFF"), rgb("#2E5C8A"), 4)
    text(ctx, "しおみ", 400, 238, 40, rgb("#1F3550"), bold=True, align="center")
    text(ctx, "SHIOMI", 400, 266, 18, rgb("#2E5C8A"), align="center")
    ctx.rectangle(270, 280, 6, 80)
    fill(ctx, rgb("#6F7A86"))
    ctx.rectangle(524, 280, 6, 80)
    fill(ctx, rgb("#6F7A86"))
    # A bench.
    ctx.rectangle(590, 420, 120, 16)
    fill(ctx, rgb("#4C86B8"))
    ctx.rectangle(600, 436, 8, 30)
    fill(ctx, rgb("#555555"))
    ctx.rectangle(692, 436, 8, 30)
    fill(ctx, rgb("#555555"))
    return pic


def cafe():
    pic = Picture(W, H, comment="Cafe Shiosai")
    ctx = pic.ctx
    vertical_gradient(ctx, 0, 0, W, H, [(0, rgb("#F3E3C8")), (1, rgb("#E2C9A3"))])
    # Window with the sea.
    rounded_rect(ctx, 430, 70, 320, 220, 6)
    fill(ctx, rgb("#8C6A4A"))
    ctx.save()
    ctx.rectangle(442, 82, 296, 196)
    ctx.clip()
    vertical_gradient(ctx, 442, 82, 296, 110, SKIES["day"])
    vertical_gradient(ctx, 442, 192, 296, 86, [(0, SEAS["day"][0]), (1, SEAS["day"][1])])
    clouds(ctx, "day", seed=41, y_range=(110, 150), count=2)
    ctx.restore()
    ctx.rectangle(587, 82, 6, 196)
    fill(ctx, rgb("#8C6A4A"))
    ctx.rectangle(442, 178, 296, 6)
    fill(ctx, rgb("#8C6A4A"))
    # Shelves with jars.
    for y in (110, 200):
        ctx.rectangle(40, y, 330, 10)
        fill(ctx, rgb("#8C6A4A"))
        for k, colour in enumerate(["#C9824A", "#6E9E5A", "#D9B45A", "#A5653B", "#E3D5B8", "#7C5A3A"]):
            rounded_rect(ctx, 55 + k * 52, y - 48, 36, 48, 6)
            fill(ctx, rgb(colour, 0.9))
    # Pendant lamps.
    for x in (180, 400, 620):
        ctx.rectangle(x - 1, 0, 2, 40)
        fill(ctx, rgb("#5A4636"))
        ctx.move_to(x - 30, 70)
        ctx.curve_to(x - 26, 40, x + 26, 40, x + 30, 70)
        ctx.close_path()
        fill(ctx, rgb("#3E6E5A"))
        ellipse(ctx, x, 74, 14, 6)
        fill(ctx, rgb("#FFE9A6", 0.9))
    # Counter.
    vertical_gradient(ctx, 0, 360, W, 240, [(0, rgb("#A8774E")), (1, rgb("#7C5536"))])
    ctx.rectangle(0, 350, W, 22)
    fill(ctx, rgb("#C99A6B"))
    # A coffee siphon and cups on the counter.
    ellipse(ctx, 140, 334, 22, 18)
    fill(ctx, rgb("#DDEEF2", 0.8))
    ctx.rectangle(136, 290, 8, 30)
    fill(ctx, rgb("#DDEEF2", 0.8))
    for x in (560, 620):
        rounded_rect(ctx, x, 324, 34, 26, 6)
        fill(ctx, rgb("#FFFFFF"))
        ellipse(ctx, x + 17, 352, 24, 5)
        fill(ctx, rgb("#FFFFFF"))
    # Sign.
    rounded_rect(ctx, 60, 250, 200, 60, 10)
    fill(ctx, rgb("#3E6E5A"))
    text(ctx, "喫茶しおさい", 160, 290, 26, rgb("#FFF6E0"), align="center")
    return pic


def hill_scene(time):
    pic = Picture(W, H, comment="the observatory on the hill (%s)" % time)
    ctx = pic.ctx
    sky(ctx, time, 420)
    if time == "night":
        moon(ctx, 640, 110, 26)
        for x, y, length, angle in [(300, 90, 120, 2.6), (520, 160, 80, 2.5)]:
            meteor(ctx, x, y, length, angle, 3)
    else:
        clouds(ctx, time, seed=51, y_range=(80, 200), count=4)
    if time == "evening":
        sun_glow(ctx, 120, 360, 200, rgb("#FFD49A", 0.9))
    sea(ctx, time, 330, 420)
    hill(ctx, time, 300)
    dome(ctx, 520, 340, 95, time, lit_window=time != "day")
    # A path and a fence.
    ctx.move_to(360, 600)
    ctx.curve_to(420, 470, 470, 400, 500, 342)
    ctx.line_to(540, 342)
    ctx.curve_to(520, 420, 540, 500, 620, 600)
    ctx.close_path()
    fill(ctx, shaded(rgb("#D9C7A2"), time))
    for x in range(40, 300, 44):
        ctx.rectangle(x, 440, 6, 50)
        fill(ctx, shaded(rgb("#8A6A4A"), time))
    ctx.rectangle(30, 452, 280, 5)
    fill(ctx, shaded(rgb("#8A6A4A"), time))
    return pic


def dome_inside(time="day"):
    pic = Picture(W, H, comment="inside the dome (%s)" % time)
    ctx = pic.ctx
    vertical_gradient(ctx, 0, 0, W, H, [(0, rgb("#CFD7E0")), (1, rgb("#9AA6B4"))])
    # The curved roof with the slit open to the sky.
    ctx.move_to(0, 260)
    ctx.curve_to(120, 40, 680, 40, 800, 260)
    ctx.line_to(800, 0)
    ctx.line_to(0, 0)
    ctx.close_path()
    fill(ctx, rgb("#E9EDF2"))
    ctx.save()
    polygon(ctx, [(340, 0), (460, 0), (450, 130), (350, 130)])
    ctx.clip()
    vertical_gradient(ctx, 340, 0, 120, 130, SKIES[time])
    ctx.restore()
    for x in range(60, 800, 110):
        ctx.move_to(x, 0)
        ctx.curve_to(x + 10, 80, x + 20, 160, 400 + (x - 400) * 1.1, 260)
        ctx.set_source_rgba(*rgb("#B7C0CB"))
        ctx.set_line_width(3)
        ctx.stroke()
    # Floor.
    vertical_gradient(ctx, 0, 430, W, 170, [(0, rgb("#8C6E54")), (1, rgb("#6B5240"))])
    # Telescope on its mount.
    ctx.rectangle(385, 300, 30, 150)
    fill(ctx, rgb("#3B4558"))
    polygon(ctx, [(340, 450), (460, 450), (430, 420), (370, 420)])
    fill(ctx, rgb("#2E3647"))
    ctx.save()
    ctx.translate(400, 300)
    ctx.rotate(-0.55)
    rounded_rect(ctx, -40, -26, 230, 52, 10)
    fill(ctx, rgb("#F5F5F5"))
    ctx.rectangle(150, -30, 40, 60)
    fill(ctx, rgb("#2E3647"))
    ctx.rectangle(-60, -12, 24, 24)
    fill(ctx, rgb("#2E3647"))
    ctx.restore()
    # A shelf with books and a star map on the wall.
    ctx.rectangle(40, 300, 200, 10)
    fill(ctx, rgb("#7C5A3A"))
    rand = Random(61)
    x = 48
    while x < 230:
        w = rand.uniform(10, 18)
        h = rand.uniform(40, 60)
        ctx.rectangle(x, 300 - h, w, h)
        fill(ctx, rgb(["#C0504D", "#4F81BD", "#9BBB59", "#8064A2", "#F79646"][int(rand.uniform(0, 4.99))]))
        x += w + 2
    rounded_rect(ctx, 560, 230, 190, 140, 6)
    fill_stroke(ctx, rgb("#1B2A4E"), rgb("#D9C08A"), 4)
    star_field(ctx, 566, 236, 178, 128, 60, seed=63)
    for a, b in [((600, 260), (650, 300)), ((650, 300), (700, 280)), ((650, 300), (670, 350))]:
        ctx.move_to(*a)
        ctx.line_to(*b)
    ctx.set_source_rgba(*rgb("#D9C08A", 0.8))
    ctx.set_line_width(1.5)
    ctx.stroke()
    if time == "evening":
        vertical_gradient(ctx, 0, 0, W, H, [(0, rgb("#FF9A5A", 0.22)), (1, rgb("#7A3A5A", 0.25))])
    return pic


def room_night():
    time = "night"
    pic = Picture(W, H, comment="grandmother's veranda at night")
    ctx = pic.ctx
    sky(ctx, time, 420)
    moon(ctx, 560, 120, 30)
    sea(ctx, time, 360, 420)
    town(ctx, time, 372, seed=71)
    # Veranda floor and pillars.
    vertical_gradient(ctx, 0, 420, W, 180, [(0, rgb("#5A4230")), (1, rgb("#3A2A1E"))])
    for y in range(430, 600, 28):
        ctx.rectangle(0, y, W, 2)
        fill(ctx, rgb("#2C2016"))
    ctx.rectangle(0, 0, W, 40)
    fill(ctx, rgb("#2E2218"))
    for x in (30, 770):
        ctx.rectangle(x - 14, 0, 28, 430)
        fill(ctx, rgb("#3E2E20"))
    # A wind chime.
    ctx.rectangle(399, 40, 2, 40)
    fill(ctx, rgb("#CCCCCC"))
    ctx.arc(400, 92, 14, math.pi, 2 * math.pi)
    ctx.line_to(414, 96)
    ctx.line_to(386, 96)
    fill(ctx, rgb("#BFE3F2", 0.85))
    ctx.rectangle(399, 96, 2, 30)
    fill(ctx, rgb("#CCCCCC"))
    rounded_rect(ctx, 392, 124, 16, 30, 3)
    fill(ctx, rgb("#E26A6A"))
    return pic


def lantern(ctx, x, y, r, lit):
    ellipse(ctx, x, y, r, r * 1.25)
    if lit:
        glow = cairo.RadialGradient(x, y, r * 0.3, x, y, r * 3)
        glow.add_color_stop_rgba(0, 1, 0.8, 0.45, 0.35)
        glow.add_color_stop_rgba(1, 1, 0.8, 0.45, 0)
        ctx.save()
        ctx.arc(x, y, r * 3, 0, 2 * math.pi)
        ctx.set_source(glow)
        ctx.fill()
        ctx.restore()
        ellipse(ctx, x, y, r, r * 1.25)
    fill(ctx, rgb("#FF8A5C") if lit else rgb("#F3E8D8"))
    ctx.rectangle(x - r * 0.5, y - r * 1.35, r, r * 0.25)
    fill(ctx, rgb("#222222"))
    ctx.rectangle(x - r * 0.5, y + r * 1.1, r, r * 0.25)
    fill(ctx, rgb("#222222"))


def festival(time):
    pic = Picture(W, H, comment="the shrine approach (%s)" % time)
    ctx = pic.ctx
    sky(ctx, time, 380)
    if time == "day":
        clouds(ctx, time, seed=81)
    # Trees behind.
    rand = Random(83)
    for _ in range(18):
        x, y = rand.uniform(-40, 840), rand.uniform(250, 330)
        ellipse(ctx, x, y, rand.uniform(50, 90), rand.uniform(60, 90))
        fill(ctx, shaded(rgb("#3F7A4A"), time))
    # Stone path.
    vertical_gradient(ctx, 0, 360, W, 240, [(0, shaded(rgb("#CFC7B8"), time)), (1, shaded(rgb("#A69C8A"), time))])
    polygon(ctx, [(340, 360), (460, 360), (640, 600), (160, 600)])
    fill(ctx, shaded(rgb("#E2DACB"), time))
    for y in (400, 450, 510, 580):
        t = (y - 360) / 240
        ctx.rectangle(400 - 60 - t * 180, y, 120 + t * 360, 2)
        fill(ctx, shaded(rgb("#B5AC9A"), time))
    # Torii.
    red = rgb("#D8423A") if time == "night" else shaded(rgb("#D8423A"), time)
    ctx.rectangle(300, 170, 22, 200)
    fill(ctx, red)
    ctx.rectangle(478, 170, 22, 200)
    fill(ctx, red)
    polygon(ctx, [(250, 150), (550, 150), (560, 136), (240, 136)])
    fill(ctx, shaded(rgb("#2A2A2A"), time))
    ctx.rectangle(262, 150, 276, 18)
    fill(ctx, red)
    ctx.rectangle(280, 196, 240, 12)
    fill(ctx, red)
    # Stalls on both sides.
    for x, colour in [(10, "#E8505B"), (640, "#3D8BD9")]:
        ctx.rectangle(x, 330, 150, 120)
        fill(ctx, shaded(rgb("#8A6A4A"), time))
        for k in range(6):
            ctx.rectangle(x + k * 25, 300, 25, 40)
            fill(ctx, shaded(rgb(colour if k % 2 == 0 else "#FFFFFF"), time))
        if time == "night":
            ctx.rectangle(x + 10, 350, 130, 60)
            fill(ctx, rgb("#FFD98A", 0.8))
    # A string of lanterns.
    ctx.move_to(0, 90)
    ctx.curve_to(200, 140, 600, 140, 800, 90)
    ctx.set_source_rgba(*rgb("#333333"))
    ctx.set_line_width(2)
    ctx.stroke()
    for k in range(9):
        t = (k + 0.5) / 9
        x = t * 800
        y = 90 + 50 * math.sin(math.pi * t) * 0.75 + 22
        lantern(ctx, x, y, 14, time == "night")
    return pic


def breakwater():
    time = "night"
    pic = Picture(W, H, comment="the breakwater at night")
    ctx = pic.ctx
    sky(ctx, time, 380)
    moon(ctx, 150, 100, 24)
    for x, y, length, angle in [(500, 80, 140, 2.55), (680, 150, 90, 2.5), (330, 200, 70, 2.6)]:
        meteor(ctx, x, y, length, angle, 3)
    sea(ctx, time, 360, H)
    # The breakwater runs to the lighthouse.
    polygon(ctx, [(0, 600), (0, 480), (560, 380), (620, 382), (620, 396), (60, 600)])
    fill(ctx, rgb("#5B6478"))
    polygon(ctx, [(0, 480), (560, 380), (620, 382), (0, 470)])
    fill(ctx, rgb("#8790A6"))
    lighthouse(ctx, 600, 382, 120, time, lit=True)
    return pic


def plain(colour, comment):
    pic = Picture(W, H, comment=comment)
    pic.ctx.rectangle(0, 0, W, H)
    fill(pic.ctx, rgb(colour))
    return pic


def eyecatch():
    pic = Picture(W, H, comment="eyecatch")
    ctx = pic.ctx
    vertical_gradient(ctx, 0, 0, W, H, SKIES["night"])
    star_field(ctx, 0, 0, W, H, 200, seed=91)
    meteor(ctx, 560, 250, 260, 2.7, 5)
    text(ctx, "潮風と流れ星", 400, 320, 52, rgb("#FFF6DE"), font="IPAPMincho", align="center",
         edge=rgb("#1B2A55"), edge_width=3)
    text(ctx, "～ Shiokaze to Nagareboshi ～", 400, 362, 20, rgb("#FFD766"), align="center")
    return pic


def gallery_backdrop():
    pic = Picture(W, H, comment="the gallery's background")
    ctx = pic.ctx
    vertical_gradient(ctx, 0, 0, W, H, [(0, rgb("#1D2B57")), (1, rgb("#55407A"))])
    star_field(ctx, 0, 0, W, H, 160, seed=101, colour=(1, 0.95, 0.85, 0.8))
    rand = Random(103)
    for _ in range(12):
        star(ctx, rand.uniform(0, W), rand.uniform(0, H), rand.uniform(6, 14))
        fill(ctx, rgb("#FFD766", 0.25))
    return pic


def all_backgrounds():
    """name -> Picture for every background (folder bg/)."""
    return {
        "station": station(),
        "road_day": road_scene("day"),
        "road_evening": road_scene("evening"),
        "cafe": cafe(),
        "hill_day": hill_scene("day"),
        "hill_evening": hill_scene("evening"),
        "hill_night": hill_scene("night"),
        "dome": dome_inside(),
        "room_night": room_night(),
        "festival_day": festival("day"),
        "festival_night": festival("night"),
        "breakwater_night": breakwater(),
        "black": plain("#000000", "black"),
        "w": plain("#FFFFFF", "white"),
        "eyecatch": eyecatch(),
        "c3011": gallery_backdrop(),
    }
