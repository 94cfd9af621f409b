"""The settings screen's pictures (folder parts/config/).

The window is stretched around a page's rows by its %zoom layer. Its margins
around %text are small enough for the largest page: the game page's 620 x 480
rows at (60, 10) must stay inside 800 x 600, so at most 120 pixels across and
110 down in all. The tabs along its top (%tab 0-2, kept where they are) change
the page; the default, OK and cancel buttons (%default, %ok, %cancel) keep
their distance from the bottom-right corner.
"""
from draw import Picture, fill, fill_stroke, mix, polygon, rgb, rounded_rect
from interface import GOLD, NAVY, STATES, WHITE, button_face, label_colour, panel, six_cell_buttons, text_in_box

WINDOW_W, WINDOW_H = 440, 300
TEXT = (20, 52, 420, 248)
TABS = [(20, 10, 150, 44), (156, 10, 286, 44), (292, 10, 422, 44)]
TAB_LABELS = ["ゲーム", "サウンド", "キー・パッド"]


def window():
    pic = Picture(WINDOW_W, WINDOW_H, comment="the settings window: rows in %text, tabs at %tab 0-2 (game, sound, "
                  "keys), the buttons kept at the bottom right; stretched through %zoom")
    panel(pic.ctx, 0, 0, WINDOW_W, WINDOW_H, r=16, alpha=1.0)
    ctx = pic.ctx
    # A thin gold rule under the tabs and over the buttons.
    for y in (48, 250):
        ctx.rectangle(18, y, WINDOW_W - 36, 1.5)
        fill(ctx, rgb("#FFD766", 0.55))
    pic.layer("%zoom", (40, 60, 400, 240), option="true;true")
    pic.layer("%text", TEXT)
    pic.layer("%default", (20, 254, 140, 294))
    pic.layer("%ok", (164, 254, 284, 294))
    pic.layer("%cancel", (300, 254, 420, 294))
    for rect in TABS:
        pic.layer("%tab", rect)
    return pic


def tabs():
    """The three tabs in one picture, six looks each; "on" marks the page shown."""
    w = 130
    buttons = [((i * (w + 6), 0, i * (w + 6) + w, 34), label) for i, label in enumerate(TAB_LABELS)]
    return six_cell_buttons(3 * w + 12, 34, buttons, "the tabs of the settings pages: game, sound, keys", font_size=17,
                            r=10)


def choice_button():
    """The drop-down's button: stretched through %zoom, the arrow kept at the right end."""
    w, h = 200, 32
    pic = Picture(w, h, cells=6, comment="the drop-down button of a choice (stretched through %zoom)")
    for i, state in enumerate(STATES):
        with pic.cell(i) as ctx:
            button_face(ctx, (0, 0, w, h), state, r=6)
            polygon(ctx, [(w - 24, 12), (w - 10, 12), (w - 17, h - 11)])
            fill(ctx, label_colour(state))
    pic.layer("%parts", (0, 0, w, h))
    pic.layer("%zoom", (16, 6, 168, 26), option="true;true")
    return pic


def key_button():
    """A key's slot on the keys page: a plain key cap."""
    w, h = 200, 32
    pic = Picture(w, h, cells=6, comment="a slot of the keys page: the key or button given to an action")
    for i, state in enumerate(STATES):
        with pic.cell(i) as ctx:
            button_face(ctx, (0, 0, w, h), state, r=10)
            rounded_rect(ctx, 4, h - 7, w - 8, 3, 1.5)
            fill(ctx, mix(label_colour(state), rgb("#000000", 0.0), 0.6))
    pic.layer("%parts", (0, 0, w, h))
    pic.layer("%zoom", (16, 6, 184, 26), option="true;true")
    return pic


def slider_parts():
    out = {}
    base = Picture(220, 24, cells=6, comment="a slider's base")
    for i, state in enumerate(STATES):
        with base.cell(i) as ctx:
            rounded_rect(ctx, 0, 8, 220, 8, 4)
            fill(ctx, rgb("#8090B0") if not state.startswith("disable") else rgb("#50586A"))
            if "focus" in state:
                rounded_rect(ctx, -1, 6, 222, 12, 6)
                ctx.set_source_rgba(*GOLD)
                ctx.set_line_width(2)
                ctx.stroke()
    out["config/cfg_slider_base"] = base
    pick = Picture(16, 24, cells=4, comment="a slider's knob: normal, focused, held, disabled")
    for i, colour in enumerate([WHITE, GOLD, mix(GOLD, rgb("#FFFFFF"), 0.5), rgb("#7A8090")]):
        with pick.cell(i) as ctx:
            rounded_rect(ctx, 2, 1, 12, 22, 4)
            fill_stroke(ctx, colour, NAVY, 1.5)
    out["config/cfg_pick"] = pick
    bar = Picture(220, 24, cells=2, comment="a slider's bar with its ticks: cell 1 while held; the knob moves in "
                  "%sld_area")
    for i in range(2):
        with bar.cell(i) as ctx:
            rounded_rect(ctx, 4, 9, 212, 6, 3)
            fill(ctx, rgb("#8090B0") if i == 0 else GOLD)
            for k in range(11):
                x = 18 + k * 18.4
                ctx.rectangle(x - 0.5, 17, 1, 4)
                fill(ctx, rgb("#E8EEF8", 0.7))
    bar.layer("%sld_area", (10, 0, 210, 24))
    out["config/cfg_slider_bar"] = bar
    return out


def config_parts():
    out = {"config/cfg_window": window(), "config/cfg_tab": tabs(), "config/cfg_textbtn": choice_button(),
           "config/cfg_keybtn": key_button()}
    out.update(slider_parts())
    return out
