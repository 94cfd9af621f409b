"""Event pictures of the demo (800 x 600, one panorama twice as wide) and their thumbnails (160 x 120)."""
import math

import cairo

import people
import scenery
from draw import Picture, Random, ellipse, fill, meteor, paint_surface, rgb, rounded_rect, scaled, star, star_field, text

W, H = 800, 600
THUMB_W, THUMB_H = 160, 120
CAST = {c.name: c for c in people.CAST}


def place(ctx, character, outfit, face, x, y, scale, pose=None, alpha=1.0):
    """Draws a character so that the centre of its canvas' lower edge lands on (x, y)."""
    surface = people.compose(CAST[character], outfit, face, pose=pose)
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.translate(-people.CANVAS_W / 2, -people.CANVAS_H)
    paint_surface(ctx, surface, 0, 0, alpha)
    ctx.restore()


def background(pic, surface):
    paint_surface(pic.ctx, surface)


def firework(ctx, x, y, r, colour, seed):
    rand = Random(seed)
    for k in range(36):
        a = k * 2 * math.pi / 36 + rand.uniform(-0.05, 0.05)
        length = r * rand.uniform(0.8, 1.0)
        for d in range(6):
            t = (d + 1) / 6
            ctx.arc(x + math.cos(a) * length * t, y + math.sin(a) * length * t, 2.6 * (1 - t * 0.5), 0, 2 * math.pi)
            fill(ctx, colour[:3] + (0.35 + 0.65 * t,))
    glow = cairo.RadialGradient(x, y, 0, x, y, r * 1.3)
    glow.add_color_stop_rgba(0, *(colour[:3] + (0.35,)))
    glow.add_color_stop_rgba(1, *(colour[:3] + (0,)))
    ctx.arc(x, y, r * 1.3, 0, 2 * math.pi)
    ctx.set_source(glow)
    ctx.fill()


def meteor_shower(ctx, count, seed, area=(0, 0, W, 380)):
    rand = Random(seed)
    for _ in range(count):
        x = rand.uniform(area[0] + 80, area[2])
        y = rand.uniform(area[1], area[3])
        meteor(ctx, x, y, rand.uniform(60, 180), rand.uniform(2.45, 2.7), rand.uniform(1.5, 3.2))


def silhouette(ctx, x, y, scale, colour, hair=None):
    """A person seen from behind: head and shoulders, with a hair shape."""
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(scale, scale)
    ctx.move_to(-70, 120)
    ctx.curve_to(-66, 60, -40, 44, 0, 42)
    ctx.curve_to(40, 44, 66, 60, 70, 120)
    ctx.close_path()
    fill(ctx, colour)
    ctx.arc(0, 0, 34, 0, 2 * math.pi)
    fill(ctx, colour)
    if hair == "long":
        ctx.move_to(-34, 0)
        ctx.curve_to(-40, 60, -36, 90, -30, 110)
        ctx.line_to(30, 110)
        ctx.curve_to(36, 90, 40, 60, 34, 0)
        fill(ctx, colour)
    elif hair == "bob":
        ellipse(ctx, 0, 10, 40, 36)
        fill(ctx, colour)
    elif hair == "spiky":
        star(ctx, 0, -6, 44, 30, points=7)
        fill(ctx, colour)
    ctx.restore()


def ev01(backgrounds):
    pic = Picture(W, H, comment="event 1: the slope below the station")
    background(pic, backgrounds["road_day"].surface)
    place(pic.ctx, "nanami", "casual", 2, 300, 640, 1.08, pose=2)
    place(pic.ctx, "minato", "casual", 7, 540, 640, 1.08)
    return pic


def ev02(backgrounds):
    pic = Picture(W, H, comment="event 2: the telescope at dusk")
    background(pic, scenery.dome_inside("evening").surface)
    place(pic.ctx, "shiori", "uniform", 1, 230, 650, 1.15)
    ctx = pic.ctx
    glow = cairo.RadialGradient(400, 60, 0, 400, 60, 420)
    glow.add_color_stop_rgba(0, 1, 0.8, 0.55, 0.35)
    glow.add_color_stop_rgba(1, 1, 0.8, 0.55, 0)
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(glow)
    ctx.fill()
    return pic


def ev11(backgrounds):
    pic = Picture(W, H, comment="event 11: fireworks over the shrine steps")
    ctx = pic.ctx
    background(pic, backgrounds["festival_night"].surface)
    ctx.rectangle(0, 0, W, H)
    fill(ctx, rgb("#0A1230", 0.35))
    firework(ctx, 230, 150, 110, rgb("#FF7A8A"), 1)
    firework(ctx, 600, 110, 90, rgb("#8AD0FF"), 2)
    firework(ctx, 420, 240, 70, rgb("#FFE27A"), 3)
    # Stone steps.
    for k in range(5):
        ctx.rectangle(0, 470 + k * 26, W, 26)
        fill(ctx, rgb("#57586A") if k % 2 == 0 else rgb("#4A4B5C"))
    place(ctx, "nanami", "yukata", 6, 420, 820, 1.5)
    return pic


def ev12(backgrounds):
    # A panorama wider than the screen: the story shows its left part, the
    # gallery's viewer scrolls along the breakwater to the lighthouse.
    pic = Picture(2 * W, H, comment="event 12: the promise on the breakwater (a panorama, 1600 x 600)")
    ctx = pic.ctx
    paint_surface(ctx, backgrounds["breakwater_night"].surface, 0, 0)
    ctx.save()
    ctx.translate(2 * W, 0)
    ctx.scale(-1, 1)  # the bay goes on, mirrored
    paint_surface(ctx, backgrounds["breakwater_night"].surface, 0, 0)
    ctx.restore()
    meteor_shower(ctx, 28, seed=12, area=(0, 0, 2 * W, 380))
    silhouette(ctx, 250, 470, 1.0, rgb("#111A33"), hair="bob")
    silhouette(ctx, 360, 460, 1.1, rgb("#111A33"))
    # The lighthouse at the far end of the breakwater, and its beam.
    ctx.move_to(1400, 470)
    ctx.line_to(1418, 300)
    ctx.line_to(1442, 300)
    ctx.line_to(1460, 470)
    ctx.close_path()
    fill(ctx, rgb("#E8E4DA"))
    for k in range(3):
        ctx.rectangle(1404 + k * 2, 340 + k * 50, 52 - k * 4, 14)
    fill(ctx, rgb("#C23A4A"))
    beam = cairo.LinearGradient(1430, 290, 1100, 200)
    beam.add_color_stop_rgba(0, 1, 0.95, 0.7, 0.55)
    beam.add_color_stop_rgba(1, 1, 0.95, 0.7, 0)
    ctx.move_to(1430, 290)
    ctx.line_to(1080, 170)
    ctx.line_to(1080, 260)
    ctx.close_path()
    ctx.set_source(beam)
    ctx.fill()
    ellipse(ctx, 1430, 290, 12, 12)
    fill(ctx, rgb("#FFF2B0"))
    return pic


def ev21(backgrounds):
    pic = Picture(W, H, comment="event 21: the observation notebook")
    ctx = pic.ctx
    background(pic, backgrounds["hill_night"].surface)
    meteor_shower(ctx, 10, seed=21)
    place(ctx, "shiori", "casual", 7, 400, 760, 1.35)
    # The notebook in her hands.
    ctx.save()
    ctx.translate(400, 470)
    ctx.rotate(-0.08)
    rounded_rect(ctx, -70, -40, 140, 90, 6)
    fill(ctx, rgb("#3E5A8A"))
    rounded_rect(ctx, -62, -34, 124, 78, 4)
    fill(ctx, rgb("#F6F1E4"))
    text(ctx, "観測記録", 0, 8, 20, rgb("#3E5A8A"), font="IPAPMincho", align="center")
    ctx.restore()
    return pic


def ev22(backgrounds):
    pic = Picture(W, H, comment="event 22: two names in the notebook")
    ctx = pic.ctx
    ctx.rectangle(0, 0, W, H)
    fill(ctx, rgb("#2A3350"))
    ctx.save()
    ctx.translate(400, 300)
    ctx.rotate(-0.05)
    rounded_rect(ctx, -330, -240, 660, 480, 10)
    fill(ctx, rgb("#F6F1E4"))
    ctx.rectangle(-2, -240, 4, 480)
    fill(ctx, rgb("#D8CFB8"))
    for k in range(12):
        ctx.rectangle(-310, -190 + k * 36, 290, 1.2)
        ctx.rectangle(20, -190 + k * 36, 290, 1.2)
    fill(ctx, rgb("#B8C8DC"))
    ink = rgb("#2A3A6A")
    text(ctx, "八月十二日　晴れ", -300, -200, 22, ink, font="IPAPMincho")
    text(ctx, "ペルセウス座流星群", -300, -160, 22, ink, font="IPAPMincho")
    for k, line in enumerate(["21:04　一個目", "21:10　二個目", "21:13　三個目", "21:30までに　十七個",
                              "22:00までに　四十二個", "記録、いちばん多い！"]):
        text(ctx, line, -290, -118 + k * 36, 20, ink, font="IPAPMincho")
    text(ctx, "観測者", 40, -160, 22, ink, font="IPAPMincho")
    text(ctx, "白石詩織", 70, -100, 34, ink, font="IPAPMincho")
    text(ctx, "朝倉航", 70, -40, 34, ink, font="IPAPMincho")
    text(ctx, "来年の夏も、ここで。", 50, 80, 24, rgb("#C23A4A"), font="IPAPMincho")
    for x, y, r, c in [(250, -120, 14, "#FFD766"), (270, -60, 10, "#FF9AB0"), (230, 130, 16, "#8AD0FF")]:
        star(ctx, x, y, r)
        fill(ctx, rgb(c))
    ctx.restore()
    return pic


def ev31(backgrounds):
    pic = Picture(W, H, comment="event 31: four friends under the meteor shower")
    ctx = pic.ctx
    scenery.sky(ctx, "night", H)
    star_field(ctx, 0, 0, W, 420, 200, seed=31, max_size=2.2)
    meteor_shower(ctx, 26, seed=31, area=(0, 0, W, 420))
    scenery.dome(ctx, 650, 450, 70, "night", lit_window=True)
    ctx.move_to(0, 440)
    ctx.curve_to(240, 400, 560, 410, 800, 450)
    ctx.line_to(800, H)
    ctx.line_to(0, H)
    ctx.close_path()
    fill(ctx, rgb("#13262A"))
    for k, (x, hair) in enumerate([(170, "bob"), (300, None), (430, "long"), (540, "spiky")]):
        silhouette(ctx, x, 500 + (k % 2) * 8, 0.9 if hair != "spiky" else 0.75, rgb("#0A1416"), hair=hair)
    return pic


EVENTS = {"ev01": ev01, "ev02": ev02, "ev11": ev11, "ev12": ev12, "ev21": ev21, "ev22": ev22, "ev31": ev31}


def all_events(backgrounds):
    """name -> Picture for every event picture and its thumbnail (folder ev/)."""
    pictures = {}
    for name, make in EVENTS.items():
        pic = make(backgrounds)
        pictures[name] = pic
        thumb = Picture(THUMB_W, THUMB_H, comment="thumbnail of " + name)
        # A panorama's thumbnail shows its first screen.
        wide = pic.surface.get_width() // W
        paint_surface(thumb.ctx, scaled(pic.surface, THUMB_W * wide, THUMB_H))
        pictures[name + "_tn"] = thumb
    return pictures
