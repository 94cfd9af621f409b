"""Drawing helpers shared by the demo's picture generators (pycairo).

Every picture is a Picture: a cairo surface plus the picture information the
engine reads from a PGX file (cells laid side by side and named layer
rectangles). Picture.save writes NAME.png and, when there is information,
NAME.txt next to it in the small text form the PGX tool reads:

    # comment
    frames N                       (PgxInfo/num: cells side by side)
    frame_size WIDTH HEIGHT        (PgxInfo/width, height of one cell)
    layer NAME L T R B [OPTION]    (the next LayerInfo/NAME/INDEX/rect, option)
"""
import math
import os

import cairo

FONT_GOTHIC = "IPAPGothic"
FONT_MINCHO = "IPAPMincho"


def rgb(hex_colour, alpha=1.0):
    """'#RRGGBB' -> (r, g, b, a) in 0..1."""
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, alpha)


def mix(a, b, t):
    """Blends two colours (tuples) by t (0 gives a)."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Picture:
    def __init__(self, width, height, cells=1, comment=None):
        self.cell_width = width
        self.height = height
        self.cells = cells
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width * cells, height)
        self.ctx = cairo.Context(self.surface)
        self.layers = []  # (name, index, (l, t, r, b), option)
        self.comment = comment

    @property
    def width(self):
        return self.cell_width * self.cells

    def layer(self, name, rect, index=None, option=None):
        """Adds a layer entry; index defaults to the next free one for the name."""
        if index is None:
            index = sum(1 for entry in self.layers if entry[0] == name)
        self.layers.append((name, index, tuple(int(round(v)) for v in rect), option))

    def cell(self, i):
        """A context whose origin is the left of cell i (use in a with block)."""
        return _Translated(self.ctx, i * self.cell_width, 0)

    def save(self, path_without_extension):
        os.makedirs(os.path.dirname(path_without_extension), exist_ok=True)
        self.surface.write_to_png(path_without_extension + ".png")
        if self.cells == 1 and not self.layers:
            return
        lines = []
        if self.comment:
            lines.append("# " + self.comment)
        if self.cells != 1:
            lines.append("frames %d" % self.cells)
            lines.append("frame_size %d %d" % (self.cell_width, self.height))
        # The tool numbers the entries of a name in the order it reads them.
        for name, index, rect, option in sorted(self.layers, key=lambda entry: (entry[0], entry[1])):
            line = "layer %s %d %d %d %d" % ((name,) + rect)
            if option:
                line += " " + option
            lines.append(line)
        with open(path_without_extension + ".txt", "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


class _Translated:
    def __init__(self, ctx, x, y):
        self.ctx, self.x, self.y = ctx, x, y

    def __enter__(self):
        self.ctx.save()
        self.ctx.translate(self.x, self.y)
        return self.ctx

    def __exit__(self, *exc):
        self.ctx.restore()


# ---------------------------------------------------------------- shapes

def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def fill(ctx, colour):
    ctx.set_source_rgba(*colour)
    ctx.fill()


def fill_stroke(ctx, fill_colour, line_colour, width):
    ctx.set_source_rgba(*fill_colour)
    ctx.fill_preserve()
    ctx.set_source_rgba(*line_colour)
    ctx.set_line_width(width)
    ctx.stroke()


def vertical_gradient(ctx, x, y, w, h, stops):
    """Fills a rectangle with a top-to-bottom gradient; stops: [(t, colour)]."""
    gradient = cairo.LinearGradient(0, y, 0, y + h)
    for t, colour in stops:
        gradient.add_color_stop_rgba(t, *colour)
    ctx.rectangle(x, y, w, h)
    ctx.set_source(gradient)
    ctx.fill()


def polygon(ctx, points):
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def star(ctx, cx, cy, outer, inner=None, points=5, rotation=-math.pi / 2):
    inner = inner if inner is not None else outer * 0.45
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = rotation + i * math.pi / points
        x, y = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def sparkle(ctx, cx, cy, size, colour):
    """A four-pointed twinkle."""
    star(ctx, cx, cy, size, size * 0.22, points=4)
    fill(ctx, colour)


class Random:
    """A small deterministic generator, so pictures are the same every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        # xorshift32
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x & 0xFFFFFFFF
        return self.state / 0xFFFFFFFF

    def uniform(self, a, b):
        return a + (b - a) * self.next()


def star_field(ctx, x, y, w, h, count, seed, colour=(1, 1, 1, 1), max_size=1.8):
    rand = Random(seed)
    for _ in range(count):
        sx, sy = rand.uniform(x, x + w), rand.uniform(y, y + h)
        size = rand.uniform(0.4, max_size)
        alpha = rand.uniform(0.35, 1.0) * colour[3]
        ctx.arc(sx, sy, size, 0, 2 * math.pi)
        fill(ctx, colour[:3] + (alpha,))
        if size > max_size * 0.85:
            sparkle(ctx, sx, sy, size * 3.2, colour[:3] + (alpha * 0.8,))


def meteor(ctx, x, y, length, angle, width, colour=(1, 0.97, 0.85, 1)):
    """A shooting star whose head is at (x, y), its tail going back along angle."""
    tx, ty = x - length * math.cos(angle), y - length * math.sin(angle)
    gradient = cairo.LinearGradient(x, y, tx, ty)
    gradient.add_color_stop_rgba(0, *colour)
    gradient.add_color_stop_rgba(1, *(colour[:3] + (0,)))
    nx, ny = -math.sin(angle) * width / 2, math.cos(angle) * width / 2
    polygon(ctx, [(x + nx, y + ny), (x - nx, y - ny), (tx, ty)])
    ctx.set_source(gradient)
    ctx.fill()
    ctx.arc(x, y, width * 0.7, 0, 2 * math.pi)
    fill(ctx, colour)


# ---------------------------------------------------------------- text

def text(ctx, string, x, y, size, colour, font=FONT_GOTHIC, bold=False, align="left", edge=None, edge_width=0):
    """Draws text with its baseline at y; align: left, center or right of x."""
    ctx.select_font_face(font, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    extents = ctx.text_extents(string)
    if align == "center":
        x -= extents.x_advance / 2
    elif align == "right":
        x -= extents.x_advance
    ctx.move_to(x, y)
    ctx.text_path(string)
    if edge:
        ctx.set_source_rgba(*edge)
        ctx.set_line_width(edge_width * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke_preserve()
    ctx.set_source_rgba(*colour)
    ctx.fill()
    return extents.x_advance


def text_in_box(ctx, string, box, size, colour, **kwargs):
    """Centres one line of text in a box (l, t, r, b)."""
    l, t, r, b = box
    baseline = (t + b) / 2 + size * 0.36
    return text(ctx, string, (l + r) / 2, baseline, size, colour, align="center", **kwargs)


# ---------------------------------------------------------------- pictures from pictures

def scaled(source_surface, width, height):
    """A new surface of the given size holding the source scaled to fit it."""
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(out)
    ctx.scale(width / source_surface.get_width(), height / source_surface.get_height())
    pattern = cairo.SurfacePattern(source_surface)
    pattern.set_filter(cairo.FILTER_BEST)
    ctx.set_source(pattern)
    ctx.paint()
    return out


def paint_surface(ctx, surface, x=0, y=0, alpha=1.0):
    ctx.set_source_surface(surface, x, y)
    ctx.paint_with_alpha(alpha)


def crop(surface, rect):
    """A new surface of the rectangle (l, t, r, b) of the source."""
    l, t, r, b = rect
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, r - l, b - t)
    ctx = cairo.Context(out)
    ctx.set_source_surface(surface, -l, -t)
    ctx.paint()
    return out
