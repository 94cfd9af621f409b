"""Every picture the screens read (folder parts/ of the picture folder), with
its cells and named layers.

Buttons of six cells follow the kit's order: off, on, off and focused, on and
focused, disabled, disabled and on. Layer rectangles are in the picture's own
pixels (of one cell when the picture has cells). Pictures that only carry a
layout (textframe, toolbar, title, save, memory) are laid out on the 800 x 600
screen.
"""
import math

import cairo

from draw import (Picture, Random, ellipse, fill, fill_stroke, mix, polygon, rgb, rounded_rect, sparkle, star,
                  star_field, text, text_in_box, vertical_gradient)

NAVY = rgb("#1B2A55")
NAVY_LIGHT = rgb("#2E4272")
FOCUS = rgb("#4B6AA8")
GOLD = rgb("#FFD766")
WHITE = rgb("#F2F8F9")
INK = rgb("#1B2A55")
GREY = rgb("#6A7080")
BORDER = rgb("#E8EEF8")

STATES = ["off", "on", "focus", "on_focus", "disable", "disable_on"]


# ---------------------------------------------------------------- building blocks

def panel(ctx, x, y, w, h, r=12, alpha=0.88, colour=NAVY, border=BORDER):
    rounded_rect(ctx, x + 1, y + 1, w - 2, h - 2, r)
    gradient = cairo.LinearGradient(0, y, 0, y + h)
    gradient.add_color_stop_rgba(0, *mix(colour, rgb("#FFFFFF"), 0.12)[:3], alpha)
    gradient.add_color_stop_rgba(1, *colour[:3], alpha)
    ctx.set_source(gradient)
    ctx.fill_preserve()
    ctx.set_source_rgba(*border[:3], 0.9)
    ctx.set_line_width(2)
    ctx.stroke()
    # A thin inner line and a star at the corner, the demo's ornament.
    rounded_rect(ctx, x + 5, y + 5, w - 10, h - 10, max(2, r - 4))
    ctx.set_source_rgba(*GOLD[:3], 0.35)
    ctx.set_line_width(1)
    ctx.stroke()


def button_face(ctx, rect, state, r=8):
    """The background of a button in a state (one of STATES)."""
    l, t, rr, b = rect
    w, h = rr - l, b - t
    colours = {
        "off": (NAVY_LIGHT, BORDER),
        "on": (GOLD, rgb("#FFFFFF")),
        "focus": (FOCUS, GOLD),
        "on_focus": (mix(GOLD, rgb("#FFFFFF"), 0.35), GOLD),
        "disable": (rgb("#4A5060"), rgb("#7A8090")),
        "disable_on": (rgb("#7A7050"), rgb("#7A8090")),
    }
    face, line = colours[state]
    rounded_rect(ctx, l + 1, t + 1, w - 2, h - 2, r)
    gradient = cairo.LinearGradient(0, t, 0, b)
    gradient.add_color_stop_rgba(0, *mix(face, rgb("#FFFFFF"), 0.18))
    gradient.add_color_stop_rgba(1, *face)
    ctx.set_source(gradient)
    ctx.fill_preserve()
    ctx.set_source_rgba(*line)
    ctx.set_line_width(2)
    ctx.stroke()


def label_colour(state):
    return {"on": INK, "on_focus": INK, "disable": rgb("#9AA0B0"), "disable_on": rgb("#B0A890")}.get(state, WHITE)


def six_cell_buttons(w, h, buttons, comment, font_size=18, r=8):
    """A picture of six cells, each holding every button (label or drawing function) at its rectangle.

    buttons: list of (rect, label) where label is text or a function (ctx, rect, colour).
    Adds one %parts entry per button.
    """
    pic = Picture(w, h, cells=6, comment=comment)
    for i, state in enumerate(STATES):
        with pic.cell(i) as ctx:
            for rect, label in buttons:
                button_face(ctx, rect, state, r)
                if callable(label):
                    label(ctx, rect, label_colour(state))
                else:
                    text_in_box(ctx, label, rect, font_size, label_colour(state), bold=True)
    for rect, _ in buttons:
        pic.layer("%parts", rect)
    return pic


def single_button(w, h, label, comment, font_size=18, r=8):
    return six_cell_buttons(w, h, [((0, 0, w, h), label)], comment, font_size, r)


def arrow(direction):
    def draw(ctx, rect, colour):
        l, t, r, b = rect
        cx, cy, s = (l + r) / 2, (t + b) / 2, min(r - l, b - t) * 0.28
        if direction == "up":
            polygon(ctx, [(cx, cy - s), (cx + s, cy + s * 0.7), (cx - s, cy + s * 0.7)])
        else:
            polygon(ctx, [(cx, cy + s), (cx + s, cy - s * 0.7), (cx - s, cy - s * 0.7)])
        fill(ctx, colour)
    return draw


def digits(w, h, comment, colour=WHITE, size=None):
    pic = Picture(w, h, cells=10, comment=comment)
    for i in range(10):
        with pic.cell(i) as ctx:
            text_in_box(ctx, str(i), (0, 0, w, h), size or h * 0.9, colour, bold=True, edge=NAVY, edge_width=1.5)
    return pic


def transparent_layout(comment):
    return Picture(800, 600, comment=comment)


# ---------------------------------------------------------------- text window and menu (frame/)

def frame_parts():
    out = {}
    win = Picture(760, 150, cells=2, comment="the text window: cell 0 normal, cell 1 another character's viewpoint")
    for i, colour in enumerate([NAVY, rgb("#3A2E5A")]):
        with win.cell(i) as ctx:
            panel(ctx, 0, 0, 760, 150, r=16, alpha=1.0, colour=colour)
            sparkle(ctx, 736, 22, 9, GOLD)
            sparkle(ctx, 722, 34, 5, GOLD[:3] + (0.7,))
    out["frame/textwin"] = win

    frame = transparent_layout("where the text window's parts go on the screen (a layout, nothing to draw)")
    frame.layer("%frame_pos", (20, 404, 780, 590))
    frame.layer("%textwin_pos", (20, 440, 780, 590))
    frame.layer("%namewin_pos", (36, 404, 236, 444))
    frame.layer("%name", (52, 408, 220, 440))
    frame.layer("%text", (60, 458, 740, 578))
    out["frame/textframe"] = frame

    name = Picture(200, 40, comment="the name plate")
    panel(name.ctx, 0, 0, 200, 40, r=10, alpha=1.0, colour=NAVY_LIGHT, border=GOLD)
    out["frame/namewin"] = name

    cursor = Picture(24, 24, cells=8, comment="the wait cursor: a star that twinkles, cell 0 at rest")
    for i in range(8):
        with cursor.cell(i) as ctx:
            grow = 0.75 + 0.25 * math.cos(i * math.pi / 4)
            star(ctx, 12, 12 + 2 * math.sin(i * math.pi / 4), 10 * grow)
            fill(ctx, GOLD)
    out["frame/waitcur"] = cursor

    looks = [("off", NAVY_LIGHT), ("focus", FOCUS), ("on", GOLD), ("disable", rgb("#4A5060")),
             ("read", rgb("#34506A"))]
    base = Picture(440, 44, cells=5, comment="a choice of the menu: normal, focused, chosen, disabled, read before")
    badge = Picture(32, 32, cells=5, comment="the number badge of a choice, in the same five looks")
    for i, (look, colour) in enumerate(looks):
        state = {"read": "off"}.get(look, look)
        with base.cell(i) as ctx:
            button_face(ctx, (0, 0, 440, 44), state, r=20)
            if look == "read":
                rounded_rect(ctx, 1, 1, 438, 42, 20)
                fill(ctx, rgb("#000000", 0.25))
        with badge.cell(i) as ctx:
            ctx.arc(16, 16, 14, 0, 2 * math.pi)
            fill_stroke(ctx, colour if look != "on" else rgb("#FFFFFF"), GOLD if look == "focus" else BORDER, 2)
    base.layer("%text", (56, 6, 428, 38))
    base.layer("%text", (58, 8, 430, 40))
    base.layer("%num", (10, 6, 42, 38))
    out["frame/win_menu_base"] = base
    out["frame/win_menu_no"] = badge

    veil = Picture(800, 600, comment="the veil under the history")
    veil.ctx.rectangle(0, 0, 800, 600)
    fill(veil.ctx, rgb("#0A1028", 0.62))
    out["frame/his_gray"] = veil
    return out


# ---------------------------------------------------------------- common windows (common/)

def common_parts():
    out = {}
    window = Picture(120, 120, comment="a window stretched to any size (the middle of %zoom is stretched); the "
                     "selection window's frame, opaque as it lies over other buttons")
    panel(window.ctx, 0, 0, 120, 120, r=14, alpha=1.0)
    window.layer("%zoom", (40, 40, 80, 80), option="true;true")
    out["common/cmn_window"] = window

    window2 = Picture(120, 120, comment="a lighter window stretched to any size, with its text area")
    panel(window2.ctx, 0, 0, 120, 120, r=14, colour=rgb("#2C3E6E"), alpha=0.95)
    window2.layer("%zoom", (40, 40, 80, 80), option="true;true")
    window2.layer("%text", (24, 24, 96, 96))
    out["common/cmn_window2"] = window2

    yesno = Picture(420, 200, comment="the yes/no window; its buttons come from cmn_buttons (0 yes, 1 no)")
    panel(yesno.ctx, 0, 0, 420, 200, r=16)
    yesno.layer("%text", (30, 26, 390, 122))
    yesno.layer("%yes", (70, 140, 190, 180))
    yesno.layer("%no", (230, 140, 350, 180))
    out["common/cmn_window_yesno"] = yesno

    select = Picture(200, 40, comment="the selection window's cursor: %select is stretched across the focused row "
                     "(its ends kept by %zoom); the window itself is cmn_window")
    ctx = select.ctx
    rounded_rect(ctx, 2, 3, 196, 34, 12)
    gradient = cairo.LinearGradient(0, 3, 0, 37)
    gradient.add_color_stop_rgba(0, *mix(GOLD, rgb("#FFFFFF"), 0.3)[:3], 0.55)
    gradient.add_color_stop_rgba(1, *GOLD[:3], 0.35)
    ctx.set_source(gradient)
    ctx.fill_preserve()
    ctx.set_source_rgba(*GOLD[:3], 0.95)
    ctx.set_line_width(1.5)
    ctx.stroke()
    sparkle(ctx, 16, 20, 6, GOLD)
    select.layer("%select", (0, 0, 200, 40))
    select.layer("%zoom", (28, 0, 172, 40), option="true;true")
    out["common/cmn_select"] = select

    labels = ["はい", "いいえ", "OK", "キャンセル", "決定", "変更", "初期設定", "試聴", "標準"]
    buttons = []
    for i, label in enumerate(labels):
        col, row = i % 3, i // 3
        # The sample button sits on the sound page's 30-pixel rows.
        w, h = (80, 28) if label == "試聴" else (120, 40)
        buttons.append(((col * 128, row * 48, col * 128 + w, row * 48 + h), label))
    out["common/cmn_buttons"] = six_cell_buttons(
        376, 136, buttons, "the common buttons: 0 yes, 1 no, 2 OK, 3 cancel, 4 decide, 5 change, 6 defaults, "
        "7 sample, 8 the standard name", font_size=17)
    return out


# ---------------------------------------------------------------- toolbar (toolbar/)

def icon(kind):
    def draw(ctx, rect, colour):
        l, t, r, b = rect
        cx, cy = (l + r) / 2, (t + b) / 2
        ctx.set_source_rgba(*colour)
        ctx.set_line_width(2.4)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        if kind == "system":
            for k in range(8):
                a = k * math.pi / 4
                ctx.move_to(cx + 6 * math.cos(a), cy + 6 * math.sin(a))
                ctx.line_to(cx + 10 * math.cos(a), cy + 10 * math.sin(a))
            ctx.stroke()
            ctx.arc(cx, cy, 6.5, 0, 2 * math.pi)
            ctx.stroke()
        elif kind in ("mute", "vol_down", "vol_up", "voice"):
            polygon(ctx, [(cx - 10, cy - 4), (cx - 5, cy - 4), (cx + 1, cy - 10), (cx + 1, cy + 10), (cx - 5, cy + 4),
                          (cx - 10, cy + 4)])
            fill(ctx, colour)
            ctx.set_source_rgba(*colour)
            if kind == "mute":
                ctx.move_to(cx + 5, cy - 5)
                ctx.line_to(cx + 12, cy + 5)
                ctx.move_to(cx + 12, cy - 5)
                ctx.line_to(cx + 5, cy + 5)
            elif kind == "vol_down":
                ctx.move_to(cx + 5, cy)
                ctx.line_to(cx + 12, cy)
            elif kind == "vol_up":
                ctx.move_to(cx + 5, cy)
                ctx.line_to(cx + 13, cy)
                ctx.move_to(cx + 9, cy - 4)
                ctx.line_to(cx + 9, cy + 4)
            else:
                ctx.arc(cx + 2, cy, 7, -0.8, 0.8)
                ctx.new_sub_path()
                ctx.arc(cx + 2, cy, 11, -0.8, 0.8)
            ctx.stroke()
        elif kind in ("save", "load", "qsave", "qload"):
            ctx.move_to(cx - 10, cy + 3)
            ctx.line_to(cx - 10, cy + 10)
            ctx.line_to(cx + 10, cy + 10)
            ctx.line_to(cx + 10, cy + 3)
            ctx.stroke()
            down = kind in ("save", "qsave")
            ctx.move_to(cx, cy - 10)
            ctx.line_to(cx, cy + 4)
            ctx.stroke()
            tip = cy + 5 if down else cy - 11
            polygon(ctx, [(cx, tip), (cx - 5, tip - 6 if down else tip + 6), (cx + 5, tip - 6 if down else tip + 6)])
            fill(ctx, colour)
            if kind.startswith("q"):
                text(ctx, "Q", l + 2, t + 12, 11, colour, bold=True)
        elif kind == "history":
            for k in range(3):
                ctx.move_to(cx - 9, cy - 7 + k * 7)
                ctx.line_to(cx + 9, cy - 7 + k * 7)
            ctx.stroke()
        elif kind == "stop":
            ctx.rectangle(cx - 7, cy - 7, 14, 14)
            fill(ctx, colour)
        elif kind == "auto":
            polygon(ctx, [(cx - 6, cy - 9), (cx + 9, cy), (cx - 6, cy + 9)])
            fill(ctx, colour)
        elif kind == "skip":
            polygon(ctx, [(cx - 11, cy - 8), (cx, cy), (cx - 11, cy + 8)])
            polygon(ctx, [(cx, cy - 8), (cx + 11, cy), (cx, cy + 8)])
            fill(ctx, colour)
        elif kind == "pin":
            ctx.arc(cx, cy - 4, 5, 0, 2 * math.pi)
            fill(ctx, colour)
            ctx.set_source_rgba(*colour)
            ctx.move_to(cx, cy)
            ctx.line_to(cx, cy + 10)
            ctx.stroke()
        elif kind in ("prev", "next"):
            d = -1 if kind == "prev" else 1
            polygon(ctx, [(cx - 7 * d, cy - 8), (cx + 7 * d, cy), (cx - 7 * d, cy + 8)])
            fill(ctx, colour)
        elif kind == "play_pause":
            ctx.rectangle(cx - 7, cy - 7, 4, 14)
            ctx.rectangle(cx + 3, cy - 7, 4, 14)
            fill(ctx, colour)
    return draw


TOOLBAR_ICONS = ["system", "voice", "vol_down", "vol_up", "save", "load", "qsave", "qload", "history", "stop", "auto",
                 "skip", "pin"]
TOOLBAR_TIPS = ["システム", "音を出す／消す", "音量を下げる", "音量を上げる", "セーブ", "ロード", "クイックセーブ", "クイックロード",
                "履歴", "オートとスキップを止める", "オート", "次の選択肢まで", "ツールバーを固定"]


HISTORY_ICONS = ["prev", "voice", "next", "stop"]


def toolbar_parts():
    out = {}
    layout = transparent_layout("where the toolbar's parts go (bar 0 at the bottom, 1 at the top; buttons and the "
                                "volume relative to bar 0; the windows' entry 0 beside the bottom bar, 1 beside "
                                "the top bar)")
    layout.layer("%bar", (0, 560, 800, 600))
    layout.layer("%bar", (0, 0, 800, 40))
    for i in range(13):
        x = 130 + i * 40
        layout.layer("%f_btn", (x, 564, x + 36, 596))
    layout.layer("%volume", (668, 566, 788, 594))
    layout.layer("%auto_win", (596, 486, 786, 550))
    layout.layer("%auto_win", (596, 50, 786, 114))
    layout.layer("%his_win", (576, 476, 786, 550))
    layout.layer("%his_win", (576, 50, 786, 124))
    out["toolbar/toolbar"] = layout

    bar = Picture(800, 40, cells=2, comment="the toolbar's bar: cell 0 at the bottom, cell 1 at the top")
    for i in range(2):
        with bar.cell(i) as ctx:
            vertical_gradient(ctx, 0, 0, 800, 40, [(0, NAVY[:3] + (0.92,)), (1, mix(NAVY, rgb("#000000"), 0.3)[:3]
                                                                              + (0.92,))])
            ctx.rectangle(0, 0 if i == 0 else 38, 800, 2)
            fill(ctx, GOLD[:3] + (0.8,))
    out["toolbar/bar"] = bar

    buttons = [((i * 36, 0, i * 36 + 36, 32), icon(kind)) for i, kind in enumerate(TOOLBAR_ICONS)]
    auto = [((13 * 36, 0, 14 * 36, 32), icon("stop"))]
    history = [(((14 + k) * 36, 0, (15 + k) * 36, 32), icon(kind)) for k, kind in enumerate(HISTORY_ICONS)]
    pic = six_cell_buttons(18 * 36, 32, buttons + auto + history, "the toolbar's buttons: %parts 0-12 in the "
                           "toolbar's order; %auto_btn the auto window's stop; %his_btn the history window's "
                           "back, voice, forward and stop", r=6)
    pic.layers = [entry for entry in pic.layers if entry[0] != "%parts" or entry[1] < 13]
    pic.layer("%auto_btn", auto[0][0])
    for rect, _ in history:
        pic.layer("%his_btn", rect)
    out["toolbar/buttons"] = pic

    pick = Picture(12, 20, comment="the volume slider's knob")
    rounded_rect(pick.ctx, 1, 1, 10, 18, 3)
    fill_stroke(pick.ctx, GOLD, WHITE, 1.5)
    out["toolbar/pick"] = pick
    slider = Picture(120, 28, comment="the volume slider: its bar across the middle")
    rounded_rect(slider.ctx, 0, 11, 120, 6, 3)
    fill(slider.ctx, rgb("#8090B0"))
    out["toolbar/sld_bar"] = slider

    tips = Picture(150, 24 * 13, comment="the buttons' tips, one row each")
    for i, tip in enumerate(TOOLBAR_TIPS):
        rounded_rect(tips.ctx, 1, i * 24 + 1, 148, 22, 6)
        fill_stroke(tips.ctx, rgb("#FFFBE8"), NAVY, 1)
        text_in_box(tips.ctx, tip, (0, i * 24, 150, i * 24 + 24), 12, INK)
        tips.layer("%parts", (0, i * 24, 150, i * 24 + 24))
    out["toolbar/tips"] = tips

    auto_win = Picture(190, 64, comment="the auto-play window: %mark the turning indicator, %btn the stop button")
    panel(auto_win.ctx, 0, 0, 190, 64, r=10)
    text(auto_win.ctx, "オート", 16, 38, 16, WHITE, bold=True)
    auto_win.layer("%mark", (100, 26, 112, 38))
    auto_win.layer("%btn", (136, 16, 172, 48))
    out["toolbar/auto_win"] = auto_win

    his_win = Picture(210, 74, comment="the history window: %btn its four buttons")
    panel(his_win.ctx, 0, 0, 210, 74, r=10)
    text(his_win.ctx, "履歴", 14, 24, 13, WHITE, bold=True)
    for k in range(4):
        his_win.layer("%btn", (14 + k * 46, 32, 50 + k * 46, 64))
    out["toolbar/his_win"] = his_win
    return out


# ---------------------------------------------------------------- title (title/)

def title_parts(backgrounds):
    out = {}
    logo = Picture(800, 600, comment="the opening logo")
    ctx = logo.ctx
    ctx.rectangle(0, 0, 800, 600)
    fill(ctx, rgb("#FFFFFF"))
    star(ctx, 400, 250, 56)
    fill(ctx, GOLD)
    star(ctx, 400, 250, 56)
    ctx.set_source_rgba(*NAVY)
    ctx.set_line_width(4)
    ctx.stroke()
    text(ctx, "VELA", 400, 370, 64, NAVY, bold=True, align="center")
    text(ctx, "visual novel runtime  ・  demo", 400, 410, 18, GREY, align="center")
    out["title/torv"] = logo

    title = Picture(800, 600, comment="the title screen's background and where its parts go")
    ctx = title.ctx
    ctx.set_source_surface(backgrounds["hill_night"].surface, 0, 0)
    ctx.paint()
    vertical_gradient(ctx, 0, 0, 800, 600, [(0, rgb("#000000", 0.0)), (1, rgb("#0A1230", 0.45))])
    for i in range(5):
        title.layer("%btn", (560, 300 + i * 52, 760, 344 + i * 52))
    title.layer("%logo", (40, 60, 480, 236))
    title.layer("%logo_bk", (20, 40, 500, 256))
    out["title/title"] = title

    labels = ["はじめから", "つづきから", "せってい", "ギャラリー", "おわる"]
    buttons = [((0, i * 52, 200, i * 52 + 44), label) for i, label in enumerate(labels)]
    out["title/title_btn"] = six_cell_buttons(200, 5 * 52 - 8, buttons, "the title's buttons: 0 new game, 1 load, "
                                              "2 settings, 3 gallery, 4 quit", font_size=20, r=22)

    # The title screen shows the logo 16 pixels left of the screen's edge and
    # squashes it about its bottom middle: the title is drawn where %logo says
    # (56 = 40 + 16 in), in a picture whose middle is the title's middle.
    logo = Picture(552, 176, comment="the game's title, drawn from x 56 (the title shows the picture at x -16)")
    ctx = logo.ctx
    ctx.translate(56, 0)
    text(ctx, "潮風と", 30, 70, 44, WHITE, font="IPAPMincho", edge=NAVY, edge_width=4)
    text(ctx, "流れ星", 120, 140, 64, WHITE, font="IPAPMincho", edge=NAVY, edge_width=4)
    star(ctx, 380, 50, 22)
    fill(ctx, GOLD)
    from draw import meteor
    meteor(ctx, 376, 52, 150, 2.75, 4, colour=GOLD)
    out["title/title_logo"] = logo

    backdrop = Picture(480, 216, comment="the glow behind the title, an ellipse that fades out inside the picture")
    ctx = backdrop.ctx
    ctx.save()
    ctx.translate(240, 108)
    ctx.scale(1, 108 / 240)
    glow = cairo.RadialGradient(0, 0, 10, 0, 0, 240)
    glow.add_color_stop_rgba(0, 0.1, 0.16, 0.33, 0.75)
    glow.add_color_stop_rgba(1, 0.1, 0.16, 0.33, 0)
    ctx.arc(0, 0, 240, 0, 2 * math.pi)
    ctx.set_source(glow)
    ctx.fill()
    ctx.restore()
    out["title/logo_bk"] = backdrop
    return out


# ---------------------------------------------------------------- save and load (save/)

def screen_background(comment):
    pic = Picture(800, 600, comment=comment)
    ctx = pic.ctx
    vertical_gradient(ctx, 0, 0, 800, 600, [(0, rgb("#22346A")), (1, rgb("#141E40"))])
    star_field(ctx, 0, 0, 800, 600, 120, seed=4, colour=(1, 1, 1, 0.6))
    return pic


def save_parts():
    out = {}
    screen = screen_background("the save and load screen and where its parts go")
    ctx = screen.ctx
    screen.layer("%ttl_bg", (0, 0, 800, 64))
    screen.layer("%ttl_save", (24, 12, 224, 52))
    screen.layer("%ttl_load", (24, 12, 224, 52))
    screen.layer("%close", (748, 12, 788, 52))
    for i in range(7):
        screen.layer("%page", (244 + i * 70, 16, 308 + i * 70, 48))
    # Two columns of cells 264 x 102 (an entry is its cell less 8 x 3).
    screen.layer("%list", (20, 76, 548, 586))
    for i in range(10):
        col, row = i % 2, i // 2
        screen.layer("%grid", (20 + col * 264, 76 + row * 102, 284 + col * 264, 178 + row * 102))
    screen.layer("%scroll", (552, 76, 576, 586))
    screen.layer("%slid", (552, 100, 576, 562))
    screen.layer("%up", (552, 76, 576, 100))
    screen.layer("%down", (552, 562, 576, 586))
    panel(ctx, 584, 76, 204, 510, r=12, alpha=0.6)
    screen.layer("%info", (584, 76, 788, 586))
    screen.layer("%info_num", (598, 88, 700, 118))
    screen.layer("%info_thumb", (598, 124, 774, 256))
    screen.layer("%info_title", (586, 262, 786, 326))
    screen.layer("%info_text", (588, 330, 784, 582))
    out["save/save"] = screen

    ttl = Picture(800, 64, comment="the title band of the save screen")
    vertical_gradient(ttl.ctx, 0, 0, 800, 64, [(0, NAVY[:3] + (0.95,)), (1, NAVY_LIGHT[:3] + (0.95,))])
    ttl.ctx.rectangle(0, 62, 800, 2)
    fill(ttl.ctx, GOLD)
    out["save/ttl_bg"] = ttl
    for name, label in [("ttl_save", "セーブ"), ("ttl_load", "ロード")]:
        pic = Picture(200, 40, comment="the title " + label)
        text(pic.ctx, label, 4, 32, 30, WHITE, bold=True, edge=NAVY, edge_width=2)
        sparkle(pic.ctx, 150, 14, 8, GOLD)
        out["save/" + name] = pic

    def cross(ctx, rect, colour):
        l, t, r, b = rect
        ctx.move_to(l + 12, t + 12)
        ctx.line_to(r - 12, b - 12)
        ctx.move_to(r - 12, t + 12)
        ctx.line_to(l + 12, b - 12)
        ctx.set_source_rgba(*colour)
        ctx.set_line_width(3)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()

    out["save/btn_close"] = single_button(40, 40, cross, "the close button", r=20)
    pages = [((i * 64, 0, i * 64 + 64, 32), label) for i, label in enumerate(["1", "2", "3", "4", "5", "履歴",
                                                                               "自動"])]
    out["save/btn_page"] = six_cell_buttons(7 * 64, 32, pages, "the page buttons: pages 1-5, the history saves and "
                                            "the automatic saves", font_size=16)

    # An entry: a small thumbnail at the top left with the number beside it,
    # the chapter title under the number and the date along the bottom, each
    # a line of the message font (a title of eight characters fills its line).
    looks = ["off", "on", "focus", "select", "disable"]
    thumb = (4, 4, 48, 37)
    data = Picture(256, 96, cells=5, comment="a save entry in five looks: normal, on, focused, chosen, disabled")
    empty = Picture(256, 96, cells=5, comment="an empty save slot in the same five looks")
    for i, look in enumerate(looks):
        state = {"select": "on_focus"}.get(look, look)
        with data.cell(i) as ctx:
            button_face(ctx, (0, 0, 256, 96), state, r=10)
            ctx.rectangle(thumb[0], thumb[1], thumb[2] - thumb[0], thumb[3] - thumb[1])
            fill(ctx, rgb("#000000", 0.3))
            ctx.rectangle(8, 66, 240, 1)
            fill(ctx, rgb("#FFFFFF", 0.25))
        with empty.cell(i) as ctx:
            button_face(ctx, (0, 0, 256, 96), state, r=10)
            rounded_rect(ctx, 0, 0, 256, 96, 10)
            fill(ctx, rgb("#000000", 0.3))
            text_in_box(ctx, "NO DATA", (0, 0, 256, 96), 18, rgb("#9AA8C8"), bold=True)
    data.layer("%num", (54, 6, 110, 22))
    data.layer("%thumb", thumb)
    data.layer("%info", (8, 68, 256, 96))
    data.layer("%info", (52, 30, 256, 64))
    out["save/data"] = data
    out["save/data_non"] = empty
    out["save/dig_s"] = digits(12, 16, "small digits 0-9")
    out["save/dig_l"] = digits(20, 28, "large digits 0-9")
    frame = Picture(204, 510, comment="the frame of the information panel, shown with an entry")
    rounded_rect(frame.ctx, 3, 3, 198, 504, 12)
    frame.ctx.set_source_rgba(*GOLD)
    frame.ctx.set_line_width(3)
    frame.ctx.stroke()
    rounded_rect(frame.ctx, 12, 46, 180, 136, 4)
    frame.ctx.set_source_rgba(*GOLD[:3], 0.8)
    frame.ctx.set_line_width(2)
    frame.ctx.stroke()
    frame.ctx.rectangle(14, 252, 176, 1)
    fill(frame.ctx, rgb("#FFFFFF", 0.35))
    out["save/info_frm"] = frame
    out["save/scr_up"] = single_button(24, 24, arrow("up"), "scroll up", r=6)
    out["save/scr_down"] = single_button(24, 24, arrow("down"), "scroll down", r=6)
    out["save/scr_pick"] = single_button(24, 48, "", "the scroll bar's knob", r=8)
    track = Picture(24, 510, cells=6, comment="the scroll bar's track")
    for i, state in enumerate(STATES):
        with track.cell(i) as ctx:
            rounded_rect(ctx, 6, 24, 12, 462, 6)
            fill(ctx, rgb("#000000", 0.35) if not state.startswith("disable") else rgb("#000000", 0.15))
    out["save/scr_bar"] = track
    return out


# ---------------------------------------------------------------- gallery (memory/)

def item_frame(comment, line, star_mark=False, music=False):
    """A list item of the gallery: a button of six cells of 176 x 136 around a 160 x 120 thumbnail."""
    w, h = 176, 136
    pic = Picture(w, h, cells=6, comment=comment)
    for i, state in enumerate(STATES):
        with pic.cell(i) as ctx:
            disabled = state.startswith("disable")
            focused = state in ("focus", "on_focus")
            if music or disabled:
                panel(ctx, 0, 0, w, h, r=8, alpha=0.85 if music else 0.6,
                      colour=rgb("#3A4050") if disabled else NAVY)
            if music:
                colour = GOLD if not disabled else GREY
                ellipse(ctx, 72, 92, 14, 10)
                ellipse(ctx, 112, 84, 14, 10)
                fill(ctx, colour)
                ctx.rectangle(82, 44, 4, 48)
                ctx.rectangle(122, 36, 4, 48)
                fill(ctx, colour)
                polygon(ctx, [(82, 44), (126, 36), (126, 46), (82, 54)])
                fill(ctx, colour)
            elif disabled:
                text_in_box(ctx, "？", (0, 0, w, h), 44, rgb("#7A8090"), bold=True)
            rounded_rect(ctx, 2, 2, w - 4, h - 4, 8)
            ctx.set_source_rgba(*(GOLD if focused or state.endswith("on") else line if not disabled else GREY)[:3], 1)
            ctx.set_line_width(5 if focused else 3)
            ctx.stroke()
            if state in ("on", "on_focus"):
                # The piece that plays: a gold band along the bottom.
                rounded_rect(ctx, 8, h - 18, w - 16, 10, 5)
                fill(ctx, GOLD)
            if star_mark:
                star(ctx, w - 16, 18, 10)
                fill(ctx, GOLD)
    pic.layer("%parts", (0, 0, w, h))
    return pic


def memory_parts():
    out = {}
    # The frame leaves the gallery's backdrop (bg/c3011) to show through.
    screen = transparent_layout("the gallery's window and where its parts go (screen pixels)")
    ctx = screen.ctx
    panel(ctx, 20, 20, 760, 560, r=18, alpha=0.55)
    screen.layer("win", (20, 20, 780, 580))
    for i in range(3):
        screen.layer("%btn_common", (320 + i * 156, 32, 470 + i * 156, 72))
    screen.layer("%btn_common", (40, 538, 160, 578))  # entry 3: the return button
    screen.layer("%title_bk", (32, 30, 312, 70))
    screen.layer("%title", (42, 34, 302, 66))
    screen.layer("%subbtn_win", (40, 80, 420, 120))
    for i in range(3):
        screen.layer("%subbtn", (50 + i * 120, 84, 160 + i * 120, 116))
    screen.layer("%list", (40, 128, 704, 532))
    for i in range(6):
        col, row = i % 3, i // 3
        screen.layer("%thumb", (48 + col * 220, 136 + row * 200, 224 + col * 220, 272 + row * 200))
        screen.layer("%text", (48 + col * 220, 276 + row * 200, 224 + col * 220, 300 + row * 200))
    screen.layer("%bgm", (40, 128, 704, 532))
    screen.layer("%sld_bg", (716, 152, 740, 516))
    screen.layer("%sld", (716, 152, 740, 200))
    screen.layer("%btn_up", (716, 128, 740, 152))
    screen.layer("%btn_down", (716, 516, 740, 540))
    screen.layer("%comp_win", (560, 544, 760, 576))
    screen.layer("%percent", (640, 548, 728, 572))
    out["memory/memory"] = screen

    modes = [((i * 160, 0, i * 160 + 150, 40), label) for i, label in enumerate(["CG", "シーン", "音楽"])]
    out["memory/btn_memories"] = six_cell_buttons(470, 40, modes, "the gallery's mode buttons: %parts 0 event "
                                                  "pictures, 1 scenes, 2 music", r=20)
    out["memory/btn_memory_return"] = single_button(120, 40, "もどる", "back to the title", r=20)
    track = Picture(24, 364, comment="the list's scroll track")
    rounded_rect(track.ctx, 6, 0, 12, 364, 6)
    fill(track.ctx, rgb("#000000", 0.35))
    out["memory/sld_bg"] = track
    out["memory/sld_pick"] = single_button(24, 48, "", "the list's scroll knob", r=8)
    out["memory/btn_up"] = single_button(24, 24, arrow("up"), "scroll up", r=6)
    out["memory/btn_down"] = single_button(24, 24, arrow("down"), "scroll down", r=6)
    sub = Picture(380, 40, comment="the window behind the type buttons")
    panel(sub.ctx, 0, 0, 380, 40, r=10, alpha=0.7)
    out["memory/subwin"] = sub
    subs = [((i * 120, 0, i * 120 + 110, 32), label) for i, label in enumerate(["共通", "ふたり", "みんな"])]
    out["memory/btn_sub"] = six_cell_buttons(350, 32, subs, "the type buttons: m common, f two of them, b all of "
                                             "them", font_size=15)
    comp = Picture(200, 32, comment="the completion window")
    panel(comp.ctx, 0, 0, 200, 32, r=8)
    text(comp.ctx, "達成率", 14, 22, 14, WHITE, bold=True)
    text(comp.ctx, "%", 186, 23, 16, GOLD, bold=True, align="right")
    out["memory/win_comp"] = comp
    out["memory/digit"] = digits(16, 24, "digits 0-9 of the completion", colour=GOLD)
    out["memory/thumb"] = item_frame("the frame of a row of pictures or a scene; disabled: not seen yet", BORDER)
    out["memory/thumb_full"] = item_frame("the frame of a row of pictures seen whole", GOLD, star_mark=True)
    out["memory/thumb_bgm"] = item_frame("a piece of music; on: the one that plays", BORDER, music=True)
    bk = Picture(280, 40, comment="the band behind the mode title")
    panel(bk.ctx, 0, 0, 280, 40, r=10, alpha=0.8)
    out["memory/title_bk"] = bk
    titles = Picture(260, 32, cells=3, comment="the mode titles: event pictures, scenes, music")
    for i, label in enumerate(["CGモード", "シーン回想", "音楽鑑賞"]):
        with titles.cell(i) as ctx:
            text(ctx, label, 6, 25, 22, WHITE, bold=True, edge=NAVY, edge_width=2)
    out["memory/title"] = titles
    bgm = Picture(664, 404, comment="the music room's window behind its pieces")
    panel(bgm.ctx, 0, 0, 664, 404, r=14, alpha=0.6)
    out["memory/bgm_win"] = bgm
    return out


# ---------------------------------------------------------------- the history's controls (frame/)

def history_parts():
    out = {}
    controls = Picture(210, 74, comment="the history's own controls: %btn its four buttons (older, the voice, newer, "
                       "close; faces from the toolbar's %his_btn); it stands at the top right of the screen")
    panel(controls.ctx, 0, 0, 210, 74, r=10)
    text(controls.ctx, "履歴", 14, 24, 13, WHITE, bold=True)
    text(controls.ctx, "↑↓ ホイール", 196, 24, 11, rgb("#C8D4EC"), align="right")
    for k in range(4):
        controls.layer("%btn", (14 + k * 46, 32, 50 + k * 46, 64))
    out["frame/his_ctrl"] = controls
    return out


def all_parts(backgrounds):
    """name -> Picture of every screen part, names relative to parts/."""
    import config_art  # it builds on this module's helpers
    parts = {}
    for group in (frame_parts(), common_parts(), toolbar_parts(), title_parts(backgrounds), save_parts(),
                  config_art.config_parts(), memory_parts(), history_parts()):
        parts.update(group)
    return parts
