"""The demo's three characters as layer pictures for character sprite (STX) files.

Each character is drawn on a canvas of 800 x 560 (its lower edge on the lower
edge of the screen, its centre on x = 400): bodies (one per pose) dressed in
each of two outfits, and faces, each made of parts that cover the face's
rectangle. A face whose eyes blink has three parts, eyes open, half closed and
closed, and is named "eye"; any other face has one part.
"""
import math

import cairo

from draw import ellipse, fill, mix, polygon, rgb

CANVAS_W, CANVAS_H = 800, 560
CX = 400  # the figure's centre line

# Where the head sits in figure coordinates (before a character's own scale).
HEAD_X, HEAD_Y = 400, 150

# Face number -> (brows, eyes, mouth, blush, body index). Body 1 is the second pose.
FACES = {
    1: ("normal", "open", "calm", False, 0),
    2: ("relaxed", "happy", "smile", False, 0),
    3: ("raised", "wide", "o", False, 0),
    4: ("troubled", "open", "wavy", False, 0),
    5: ("angry", "open", "pout", False, 0),
    6: ("troubled", "aside", "small", True, 0),
    7: ("relaxed", "open", "smile", False, 1),
    8: ("troubled", "aside", "small", True, 1),
}
FACE_NAMES = {1: "普通", 2: "笑顔", 3: "驚き", 4: "困り", 5: "怒り", 6: "照れ", 7: "笑顔（手）", 8: "照れ（手）"}

SKIN = rgb("#FBE1CF")
SKIN_SHADE = rgb("#EFC2A8")
LINE = rgb("#4A3030")


class Character:
    def __init__(self, name, hair, hair_shade, eyes, hairstyle, outfits, faces, scale=1.0, skin=SKIN, child=False):
        self.name = name
        self.hair = rgb(hair)
        self.hair_shade = rgb(hair_shade)
        self.eyes = rgb(eyes)
        self.hairstyle = hairstyle
        self.outfits = outfits  # outfit id -> drawing function (ctx, character, pose)
        self.faces = faces  # the face numbers this character has
        self.scale = scale
        self.skin = skin
        self.child = child

    # Figure coordinates -> canvas: the figure is scaled about its feet.
    def transform(self, ctx):
        ctx.translate(CX, CANVAS_H)
        ctx.scale(self.scale, self.scale)
        ctx.translate(-CX, -CANVAS_H)

    def to_canvas(self, x, y):
        return (CX + (x - CX) * self.scale, CANVAS_H + (y - CANVAS_H) * self.scale)

    def face_rect(self):
        l, t = self.to_canvas(HEAD_X - 60, HEAD_Y - 28)
        r, b = self.to_canvas(HEAD_X + 60, HEAD_Y + 72)
        return (int(math.floor(l)), int(math.floor(t)), int(math.ceil(r)), int(math.ceil(b)))

    def body_rect(self):
        l, t = self.to_canvas(CX - 170, 0)
        return (int(math.floor(l)), max(0, int(math.floor(t))), int(math.ceil(2 * CX - l)), CANVAS_H)


# ---------------------------------------------------------------- body

def draw_body(ctx, character, pose, outfit):
    ctx.save()
    character.transform(ctx)
    character.hairstyle(ctx, character, "back")
    ctx.rectangle(HEAD_X - 13, HEAD_Y + 50, 26, 50)
    fill(ctx, character.skin)
    ctx.rectangle(HEAD_X - 13, HEAD_Y + 60, 26, 12)
    fill(ctx, SKIN_SHADE)
    character.outfits[outfit](ctx, character, pose)
    draw_head(ctx, character)
    character.hairstyle(ctx, character, "front")
    ctx.restore()


def draw_head(ctx, character):
    x, y = HEAD_X, HEAD_Y
    # Ears, then the face: round above, a soft point at the chin.
    for side in (-1, 1):
        ellipse(ctx, x + side * 56, y + 22, 9, 14)
        fill(ctx, character.skin)
    ctx.move_to(x - 58, y)
    ctx.curve_to(x - 60, y + 40, x - 34, y + 62, x, y + 72)
    ctx.curve_to(x + 34, y + 62, x + 60, y + 40, x + 58, y)
    ctx.curve_to(x + 58, y - 70, x - 58, y - 70, x - 58, y)
    ctx.close_path()
    fill(ctx, character.skin)


def arm(ctx, shoulder, elbow, hand, sleeve_colour, sleeve_to, width=26, skin=SKIN):
    """An arm from shoulder over elbow to hand; the sleeve covers it up to sleeve_to (0..2 along the arm)."""
    points = [shoulder, elbow, hand]

    def along(t):
        if t <= 1:
            a, b = points[0], points[1]
        else:
            a, b, t = points[1], points[2], t - 1
        return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)

    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(*shoulder)
    ctx.line_to(*elbow)
    ctx.line_to(*hand)
    ctx.set_source_rgba(*skin)
    ctx.set_line_width(width - 6)
    ctx.stroke()
    # The sleeve.
    ctx.move_to(*shoulder)
    steps = 12
    for k in range(1, steps + 1):
        ctx.line_to(*along(sleeve_to * k / steps))
    ctx.set_source_rgba(*sleeve_colour)
    ctx.set_line_width(width + (6 if sleeve_to > 1.5 else 2))
    ctx.stroke()
    ellipse(ctx, hand[0], hand[1], 11, 12)
    fill(ctx, skin)


def arms(ctx, character, pose, sleeve, sleeve_to, width=26):
    """Arms for a pose: 0 at the sides, 1 hands together before the chest (for a child: both raised), 2 waving."""
    skin = character.skin
    if pose == 0:
        for side in (-1, 1):
            arm(ctx, (CX + side * 74, 268), (CX + side * 92, 370), (CX + side * 96, 462), sleeve, sleeve_to, width, skin)
    elif pose == 2:  # waving (event pictures only)
        arm(ctx, (CX + 74, 268), (CX + 92, 370), (CX + 96, 462), sleeve, sleeve_to, width, skin)
        arm(ctx, (CX - 74, 268), (CX - 124, 210), (CX - 112, 128), sleeve, sleeve_to, width, skin)
    elif character.child:
        for side in (-1, 1):
            arm(ctx, (CX + side * 74, 268), (CX + side * 122, 200), (CX + side * 132, 120), sleeve, sleeve_to, width,
                skin)
    else:
        for side in (-1, 1):
            arm(ctx, (CX + side * 74, 268), (CX + side * 90, 372), (CX + side * 12, 340), sleeve, sleeve_to, width, skin)


def torso(ctx, colour, shade=None, bottom=CANVAS_H, flare=0):
    """Shoulders to the lower edge, narrowing at the waist."""
    ctx.move_to(CX - 20, 238)
    ctx.curve_to(CX - 60, 242, CX - 84, 252, CX - 86, 285)
    ctx.curve_to(CX - 78, 360, CX - 66, 400, CX - 70 - flare, bottom)
    ctx.line_to(CX + 70 + flare, bottom)
    ctx.curve_to(CX + 66, 400, CX + 78, 360, CX + 86, 285)
    ctx.curve_to(CX + 84, 252, CX + 60, 242, CX + 20, 238)
    ctx.close_path()
    fill(ctx, colour)
    if shade:
        ctx.move_to(CX + 40, 260)
        ctx.curve_to(CX + 70, 300, CX + 66, 420, CX + 70 + flare, bottom)
        ctx.line_to(CX + 70 + flare, bottom)
        ctx.curve_to(CX + 66, 400, CX + 78, 360, CX + 86, 285)
        ctx.close_path()
        fill(ctx, shade)


def collar_neckline(ctx, colour):
    ctx.move_to(CX - 26, 238)
    ctx.curve_to(CX - 16, 262, CX + 16, 262, CX + 26, 238)
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(5)
    ctx.stroke()


# ---------------------------------------------------------------- outfits

def tshirt(shirt, shade, trim, bottom_colour):
    def draw(ctx, character, pose):
        torso(ctx, shirt, shade)
        ctx.rectangle(CX - 72, 470, 144, 90)
        fill(ctx, rgb(bottom_colour))
        ctx.rectangle(CX - 72, 470, 144, 8)
        fill(ctx, mix(rgb(bottom_colour), rgb("#000000"), 0.2))
        collar_neckline(ctx, rgb(trim))
        arms(ctx, character, pose, shirt, 0.45)
    return draw


def nanami_tshirt(ctx, character, pose):
    tshirt(rgb("#F7A24B"), rgb("#E88A35"), "#FFFFFF", "#4F72A8")(ctx, character, pose)
    # A star on the chest.
    from draw import star
    star(ctx, CX + 30, 320, 18)
    fill(ctx, rgb("#FFF3C4"))


def minato_tshirt(ctx, character, pose):
    tshirt(rgb("#5DB86C"), rgb("#4AA35A"), "#FFFFFF", "#8A6A4A")(ctx, character, pose)
    ctx.arc(CX, 330, 26, 0, 2 * math.pi)
    fill(ctx, rgb("#FFFFFF"))
    from draw import text
    text(ctx, "5", CX, 343, 36, rgb("#3E8A4C"), bold=True, align="center")


def yukata(cloth, shade, pattern, obi, sleeve_colour=None, child=False):
    def draw(ctx, character, pose):
        torso(ctx, rgb(cloth), rgb(shade), flare=6)
        # The crossed front (left over right) and the collar.
        ctx.move_to(CX - 28, 238)
        ctx.line_to(CX + 24, 330)
        ctx.set_source_rgba(*mix(rgb(cloth), rgb("#000000"), 0.35))
        ctx.set_line_width(4)
        ctx.stroke()
        ctx.move_to(CX + 28, 238)
        ctx.line_to(CX - 4, 292)
        ctx.set_source_rgba(*mix(rgb(cloth), rgb("#FFFFFF"), 0.5))
        ctx.set_line_width(8)
        ctx.stroke()
        # Pattern: little flowers or stripes.
        from draw import Random
        rand = Random(hash(character.name) & 0xFFFF)
        for _ in range(26):
            x, y = rand.uniform(CX - 75, CX + 75), rand.uniform(300, 555)
            if abs(y - 395) < 26:
                continue
            for k in range(5):
                a = k * 2 * math.pi / 5
                ctx.arc(x + 6 * math.cos(a), y + 6 * math.sin(a), 4, 0, 2 * math.pi)
                fill(ctx, rgb(pattern, 0.9))
            ctx.arc(x, y, 2.5, 0, 2 * math.pi)
            fill(ctx, rgb("#FFE38A"))
        # The obi.
        ctx.rectangle(CX - 76, 368 if not child else 380, 152, 54 if not child else 30)
        fill(ctx, rgb(obi))
        ctx.rectangle(CX - 76, 390 if not child else 392, 152, 6)
        fill(ctx, mix(rgb(obi), rgb("#FFFFFF"), 0.4))
        # Wide sleeves hang from the arms.
        arms(ctx, character, pose, rgb(sleeve_colour or cloth), 1.55, width=38)
    return draw


def sailor_uniform(ctx, character, pose):
    torso(ctx, rgb("#FAFAFA"), rgb("#E6E8EE"))
    # Navy skirt.
    polygon(ctx, [(CX - 72, 440), (CX + 72, 440), (CX + 96, 560), (CX - 96, 560)])
    fill(ctx, rgb("#2B3A67"))
    for k in range(-3, 4):
        ctx.move_to(CX + k * 22, 444)
        ctx.line_to(CX + k * 29, 560)
    ctx.set_source_rgba(*rgb("#1E2A4D"))
    ctx.set_line_width(2)
    ctx.stroke()
    # Sailor collar and ribbon.
    polygon(ctx, [(CX - 70, 250), (CX - 24, 236), (CX, 300), (CX + 24, 236), (CX + 70, 250), (CX + 40, 292),
                  (CX, 318), (CX - 40, 292)])
    fill(ctx, rgb("#2B3A67"))
    ctx.move_to(CX - 60, 256)
    ctx.line_to(CX - 34, 288)
    ctx.move_to(CX + 60, 256)
    ctx.line_to(CX + 34, 288)
    ctx.set_source_rgba(*rgb("#FFFFFF"))
    ctx.set_line_width(2)
    ctx.stroke()
    polygon(ctx, [(CX, 312), (CX - 30, 296), (CX - 26, 330)])
    fill(ctx, rgb("#D94A5A"))
    polygon(ctx, [(CX, 312), (CX + 30, 296), (CX + 26, 330)])
    fill(ctx, rgb("#D94A5A"))
    polygon(ctx, [(CX - 6, 314), (CX - 18, 370), (CX - 4, 360), (CX, 316)])
    fill(ctx, rgb("#C23A4A"))
    polygon(ctx, [(CX + 6, 314), (CX + 18, 370), (CX + 4, 360), (CX, 316)])
    fill(ctx, rgb("#C23A4A"))
    ctx.arc(CX, 312, 7, 0, 2 * math.pi)
    fill(ctx, rgb("#E05A6A"))
    arms(ctx, character, pose, rgb("#FAFAFA"), 0.5)


def dress_cardigan(ctx, character, pose):
    torso(ctx, rgb("#F8F6F0"), rgb("#ECE8DE"), flare=14)
    # The open cardigan over the dress.
    for side in (-1, 1):
        ctx.move_to(CX + side * 22, 238)
        ctx.curve_to(CX + side * 70, 246, CX + side * 86, 262, CX + side * 86, 290)
        ctx.curve_to(CX + side * 78, 360, CX + side * 70, 420, CX + side * 78, 520)
        ctx.line_to(CX + side * 34, 520)
        ctx.curve_to(CX + side * 30, 420, CX + side * 26, 320, CX + side * 22, 238)
        ctx.close_path()
        fill(ctx, rgb("#C9BCE3"))
    for y in (340, 380, 420):
        ctx.arc(CX - 30, y, 3.5, 0, 2 * math.pi)
        fill(ctx, rgb("#FFFFFF"))
    collar_neckline(ctx, rgb("#E0DCD0"))
    arms(ctx, character, pose, rgb("#C9BCE3"), 1.8)


def jinbei(ctx, character, pose):
    yukata("#7FB8E0", "#6AA3CB", "#FFFFFF", "#3E6E9E", child=True)(ctx, character, pose)


# ---------------------------------------------------------------- hair

def hair_shine(ctx, x, y, alpha):
    """Two short strokes of light on the crown."""
    for side in (-1, 1):
        ctx.move_to(x + side * 14, y - 6)
        ctx.curve_to(x + side * 24, y - 7, x + side * 32, y - 4, x + side * 40, y + 4)
    ctx.set_source_rgba(1, 1, 1, alpha)
    ctx.set_line_width(5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def bob_hair(ctx, character, layer):
    x, y = HEAD_X, HEAD_Y
    if layer == "back":
        ctx.move_to(x - 70, y + 10)
        ctx.curve_to(x - 76, y - 90, x + 76, y - 90, x + 70, y + 10)
        ctx.curve_to(x + 74, y + 50, x + 70, y + 74, x + 58, y + 88)
        ctx.line_to(x - 58, y + 88)
        ctx.curve_to(x - 70, y + 74, x - 74, y + 50, x - 70, y + 10)
        fill(ctx, character.hair_shade)
        return
    # Crown and bangs.
    ctx.move_to(x - 66, y + 30)
    ctx.curve_to(x - 74, y - 84, x + 74, y - 84, x + 66, y + 30)
    ctx.line_to(x + 58, y + 80)
    ctx.curve_to(x + 52, y + 30, x + 50, y - 8, x + 44, y - 14)
    for k, (bx, by) in enumerate([(30, 8), (16, -10), (2, 12), (-14, -8), (-30, 10), (-44, -12)]):
        ctx.line_to(x + bx, y + by)
    ctx.curve_to(x - 50, y - 8, x - 52, y + 30, x - 58, y + 80)
    ctx.close_path()
    fill(ctx, character.hair)
    # A shine and a small hair pin.
    hair_shine(ctx, x, y - 44, 0.28)
    ctx.rectangle(x + 30, y - 22, 22, 6)
    fill(ctx, rgb("#FFD766"))


def long_hair(ctx, character, layer):
    x, y = HEAD_X, HEAD_Y
    if layer == "back":
        ctx.move_to(x - 68, y)
        ctx.curve_to(x - 74, y - 92, x + 74, y - 92, x + 68, y)
        ctx.curve_to(x + 86, y + 120, x + 96, y + 240, x + 100, y + 300)
        ctx.line_to(x - 100, y + 300)
        ctx.curve_to(x - 96, y + 240, x - 86, y + 120, x - 68, y)
        fill(ctx, character.hair_shade)
        return
    ctx.move_to(x - 64, y + 40)
    ctx.curve_to(x - 72, y - 86, x + 72, y - 86, x + 64, y + 40)
    # Side locks over the shoulders.
    ctx.curve_to(x + 70, y + 120, x + 74, y + 170, x + 70, y + 210)
    ctx.line_to(x + 56, y + 200)
    ctx.curve_to(x + 56, y + 120, x + 52, y + 40, x + 48, y - 4)
    # Straight bangs with small points.
    for bx in range(40, -48, -12):
        ctx.line_to(x + bx, y - 2 + (6 if (bx // 12) % 2 else 0))
    ctx.curve_to(x - 52, y + 40, x - 56, y + 120, x - 56, y + 200)
    ctx.line_to(x - 70, y + 210)
    ctx.curve_to(x - 74, y + 170, x - 70, y + 120, x - 64, y + 40)
    ctx.close_path()
    fill(ctx, character.hair)
    hair_shine(ctx, x, y - 48, 0.22)


def spiky_hair(ctx, character, layer):
    x, y = HEAD_X, HEAD_Y
    if layer == "back":
        return
    points = [(-66, 20), (-78, -20), (-62, -40), (-70, -76), (-36, -62), (-30, -96), (0, -70), (18, -104), (30, -66),
              (66, -86), (58, -44), (80, -26), (66, 20), (50, -8), (36, 6), (20, -12), (4, 4), (-12, -12), (-28, 6),
              (-46, -10)]
    polygon(ctx, [(x + px, y + py) for px, py in points])
    fill(ctx, character.hair)
    hair_shine(ctx, x, y - 56, 0.25)


# ---------------------------------------------------------------- faces

def draw_face(ctx, character, face, eye_state):
    """Brows, eyes (open, half or closed), mouth and blush of one face."""
    brows, eyes, mouth, blush, _ = FACES[face]
    ctx.save()
    character.transform(ctx)
    x, y = HEAD_X, HEAD_Y
    if blush:
        for side in (-1, 1):
            ellipse(ctx, x + side * 34, y + 46, 14, 7)
            fill(ctx, rgb("#FF8A9A", 0.45))
            for k in range(3):
                ctx.move_to(x + side * 34 - 8 + k * 6, y + 50)
                ctx.line_to(x + side * 34 - 4 + k * 6, y + 42)
            ctx.set_source_rgba(*rgb("#E86A7A", 0.7))
            ctx.set_line_width(1.5)
            ctx.stroke()
    draw_brows(ctx, x, y, brows, character)
    if eyes == "happy":
        for side in (-1, 1):
            ctx.move_to(x + side * 27 - 12, y + 28)
            ctx.curve_to(x + side * 27 - 6, y + 14, x + side * 27 + 6, y + 14, x + side * 27 + 12, y + 28)
        ctx.set_source_rgba(*LINE)
        ctx.set_line_width(3.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    else:
        for side in (-1, 1):
            draw_eye(ctx, x + side * 27, y + 26, side, eyes, eye_state, character)
    draw_mouth(ctx, x, y + 54, mouth)
    ctx.restore()


def draw_brows(ctx, x, y, kind, character):
    # (inner height, outer height) relative to the brow line; up is negative.
    shape = {"normal": (0, 0), "relaxed": (1, 2), "raised": (-7, -5), "troubled": (-6, 3), "angry": (5, -4)}[kind]
    for side in (-1, 1):
        inner = (x + side * 12, y + 2 + shape[0])
        outer = (x + side * 42, y + 2 + shape[1])
        middle = ((inner[0] + outer[0]) / 2, min(inner[1], outer[1]) - 4)
        ctx.move_to(*inner)
        ctx.curve_to(middle[0], middle[1], middle[0], middle[1], *outer)
    ctx.set_source_rgba(*mix(character.hair, rgb("#000000"), 0.35))
    ctx.set_line_width(3)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()


def draw_eye(ctx, ex, ey, side, kind, state, character):
    if state == "closed":
        ctx.move_to(ex - 13, ey + 2)
        ctx.curve_to(ex - 6, ey + 9, ex + 6, ey + 9, ex + 13, ey + 2)
        ctx.set_source_rgba(*LINE)
        ctx.set_line_width(3.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
        return
    wide = kind == "wide"
    top = ey - (17 if wide else 15)
    lid = top if state == "open" else ey - 1
    ctx.save()
    # The white of the eye, clipped below the lid.
    ctx.rectangle(ex - 20, lid, 40, 40)
    ctx.clip()
    ellipse(ctx, ex, ey, 14, 17 if wide else 15)
    fill(ctx, rgb("#FFFFFF"))
    shift = -4 * side if kind == "aside" else 0
    iris_r = 9 if wide else 11
    ellipse(ctx, ex + shift, ey + 2, iris_r, iris_r * 1.25)
    gradient = cairo.LinearGradient(0, ey - 12, 0, ey + 14)
    gradient.add_color_stop_rgba(0, *mix(character.eyes, rgb("#000000"), 0.45))
    gradient.add_color_stop_rgba(1, *mix(character.eyes, rgb("#FFFFFF"), 0.25))
    ctx.set_source(gradient)
    ctx.fill()
    ellipse(ctx, ex + shift, ey + 3, iris_r * 0.45, iris_r * 0.6)
    fill(ctx, mix(character.eyes, rgb("#000000"), 0.6))
    ctx.arc(ex + shift - 4, ey - 4, 3.6, 0, 2 * math.pi)
    fill(ctx, rgb("#FFFFFF"))
    ctx.arc(ex + shift + 4, ey + 7, 1.8, 0, 2 * math.pi)
    fill(ctx, rgb("#FFFFFF", 0.8))
    ctx.restore()
    # Upper lash line, thicker at the outer corner.
    ctx.move_to(ex - 15 * side, lid + 4 if state == "open" else lid)
    ctx.curve_to(ex - 8 * side, lid - 2, ex + 8 * side, lid - 2, ex + 17 * side, lid + 3)
    ctx.set_source_rgba(*LINE)
    ctx.set_line_width(4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.stroke()
    ctx.move_to(ex - 8, ey + 17)
    ctx.line_to(ex + 8, ey + 17)
    ctx.set_line_width(1.5)
    ctx.stroke()


def draw_mouth(ctx, x, y, kind):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(*LINE)
    ctx.set_line_width(2.5)
    if kind == "calm":
        ctx.move_to(x - 7, y)
        ctx.curve_to(x - 3, y + 3, x + 3, y + 3, x + 7, y)
        ctx.stroke()
    elif kind == "small":
        ctx.move_to(x - 5, y + 1)
        ctx.curve_to(x - 2, y + 4, x + 2, y + 4, x + 5, y + 1)
        ctx.stroke()
    elif kind == "smile":
        ctx.move_to(x - 11, y - 2)
        ctx.curve_to(x - 6, y + 12, x + 6, y + 12, x + 11, y - 2)
        ctx.close_path()
        fill(ctx, rgb("#C8505A"))
        ellipse(ctx, x, y + 5, 5, 2.5)
        fill(ctx, rgb("#F08A90"))
    elif kind == "o":
        ellipse(ctx, x, y + 2, 5, 6)
        fill(ctx, rgb("#B8404A"))
    elif kind == "wavy":
        ctx.move_to(x - 8, y + 2)
        ctx.curve_to(x - 4, y - 2, x - 2, y - 2, x, y + 1)
        ctx.curve_to(x + 2, y + 4, x + 4, y + 4, x + 8, y)
        ctx.stroke()
    elif kind == "pout":
        ctx.move_to(x - 7, y + 3)
        ctx.curve_to(x - 3, y - 2, x + 3, y - 2, x + 7, y + 3)
        ctx.stroke()


# ---------------------------------------------------------------- the cast

CAST = [
    Character("nanami", "#8A5A3C", "#6E4530", "#C0702F", bob_hair,
              {"casual": nanami_tshirt, "yukata": yukata("#2D3A6B", "#24305A", "#F4F1FF", "#D64550")},
              faces=[1, 2, 3, 4, 5, 6, 7, 8], skin=rgb("#F7D9C2")),
    Character("shiori", "#2A2A3A", "#1E1E2C", "#5A6AA0", long_hair,
              {"uniform": sailor_uniform, "casual": dress_cardigan},
              faces=[1, 2, 3, 4, 5, 6, 7, 8]),
    Character("minato", "#7A4E2E", "#5E3A22", "#C0702F", spiky_hair,
              {"casual": minato_tshirt, "yukata": jinbei},
              faces=[1, 2, 3, 4, 5, 7], scale=0.84, skin=rgb("#F4D2B8"), child=True),
]


def layers_of(character):
    """The character's layer pictures and its description, for an STX packer.

    Returns (layers, description): layers maps a layer name to (surface, rect)
    where rect is (l, t, r, b) on the 800 x 560 canvas; description is the
    text of NAME.txt.
    """
    layers = {}
    body_rect = character.body_rect()
    bodies = sorted({FACES[f][4] for f in character.faces})
    for pose in bodies:
        for outfit in character.outfits:
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, body_rect[2] - body_rect[0], body_rect[3] - body_rect[1])
            ctx = cairo.Context(surface)
            ctx.translate(-body_rect[0], -body_rect[1])
            draw_body(ctx, character, pose, outfit)
            layers["body%d_%s" % (pose, outfit)] = (surface, body_rect)
    face_rect = character.face_rect()
    parts_of = {}
    for face in character.faces:
        blinks = FACES[face][1] != "happy"
        states = ["open", "half", "closed"] if blinks else ["open"]
        parts_of[face] = []
        for state in states:
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, face_rect[2] - face_rect[0], face_rect[3] - face_rect[1])
            ctx = cairo.Context(surface)
            ctx.translate(-face_rect[0], -face_rect[1])
            draw_face(ctx, character, face, state)
            name = "face%d_%s" % (face, state) if blinks else "face%d" % face
            layers[name] = (surface, face_rect)
            parts_of[face].append(name)
    lines = [
        "# %s: the layers of a character sprite (STX) file" % character.name,
        "# rect L T R B: the character's rectangle",
        "# layer NAME FILE L T R B: a layer picture and where it lies",
        "# cloth BODY CLOTH LAYER: the body dressed in that cloth",
        "# face FACE BODY NAME PART...: the parts of a face; NAME eye: the parts are",
        "#   eyes open, half closed and closed, and the eyes blink",
        "rect 0 0 %d %d" % (CANVAS_W, CANVAS_H),
    ]
    for name, (_, rect) in layers.items():
        lines.append("layer %s %s/%s.png %d %d %d %d" % ((name, character.name, name) + rect))
    for pose in bodies:
        for outfit in character.outfits:
            lines.append("cloth %d %s body%d_%s" % (pose, outfit, pose, outfit))
    for face in character.faces:
        parts = parts_of[face]
        kind = "eye" if len(parts) > 1 else "still"
        lines.append("face %d %d %s %s" % (face, FACES[face][4], kind, " ".join(parts)))
    return layers, "\n".join(lines) + "\n"


def compose(character, outfit, face, eye_state="open", pose=None):
    """The whole character on its canvas, as the engine would show it (pose: the face's body unless given)."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, CANVAS_W, CANVAS_H)
    ctx = cairo.Context(surface)
    draw_body(ctx, character, FACES[face][4] if pose is None else pose, outfit)
    draw_face(ctx, character, face, eye_state)
    return surface
