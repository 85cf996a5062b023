"""Pieces every chapter draws with: portraits, little figures, the control panel, comic panels,
sea, sky, boats and houses, and the lighthouse of Cape Wendle where the story begins and ends."""
import math

from pixlib import Canvas, Rand


# -- people ------------------------------------------------------------------------------------------
# A person: skin, hair colour and style, clothes, an optional hat and beard.
PEOPLE = {
    "wren": dict(hair="orange", style="plaits", shirt="blue", collar="white", bg="sky"),
    "olin": dict(hair="white", style="bald", beard="white", shirt="brown", collar="lgrey", bg="orange"),
    "tib": dict(hair="brown", style="short", shirt="red", collar="white", bg="yellow", cap="dgrey"),
    "marra": dict(hair="black", style="bun", shirt="green", collar="yellow", bg="lgrey"),
    "pip": dict(hair="yellow", style="short", shirt="orange", collar="brown", bg="cyan", cap="red"),
    "sela": dict(hair="brown", style="long", shirt="blue", collar="yellow", bg="mblue", hat="black"),
    "ada": dict(hair="brown", style="plaits", shirt="green", collar="yellow", bg="orange"),
    "orla": dict(hair="lgrey", style="bun", shirt="purple", collar="white", bg="blue"),
    "bram": dict(hair="dgrey", style="bald", beard="dgrey", shirt="red", collar="yellow", bg="yellow"),
}


def portrait(table, who, bg=None, **over):
    """A 48 x 48 head-and-shoulders portrait (six cell columns) with a black frame."""
    p = dict(PEOPLE.get(who, {}))
    p.update(over)
    cv = Canvas(48, 48, table, fill=bg or p.get("bg", "lgrey"))
    hair, shirt = p.get("hair", "brown"), p.get("shirt", "red")
    style = p.get("style", "short")
    # shoulders and clothes
    cv.ellipse(24, 50, 21, 14, shirt)
    cv.polygon([(18, 37), (30, 37), (24, 45)], p.get("collar", "white"))
    cv.rect(21, 33, 27, 38, "skin")
    # hair behind the head
    if style == "long":
        cv.rect(10, 14, 37, 42, hair)
    if style == "plaits":
        cv.rect(10, 18, 15, 40, hair)
        cv.rect(33, 18, 38, 40, hair)
        cv.rect(10, 38, 15, 41, "red")
        cv.rect(33, 38, 38, 41, "red")
    # the head
    cv.ellipse(24, 22, 11, 13, "skin")
    # hair on top
    if style in ("short", "plaits", "long", "bun"):
        cv.ellipse(24, 13, 12, 7, hair)
        cv.rect(12, 12, 15, 22 if style != "short" else 18, hair)
        cv.rect(33, 12, 36, 22 if style != "short" else 18, hair)
    if style == "bun":
        cv.ellipse(24, 5, 6, 5, hair)
    if style == "bald":
        cv.rect(12, 16, 14, 24, hair)
        cv.rect(34, 16, 36, 24, hair)
    if p.get("beard"):
        cv.ellipse(24, 31, 10, 7, p["beard"])
        cv.rect(16, 22, 32, 27, "skin")
        cv.rect(19, 29, 29, 29, "black")
    # eyes, brows, mouth
    cv.rect(18, 21, 20, 22, "black")
    cv.rect(28, 21, 30, 22, "black")
    if not p.get("beard"):
        cv.rect(21, 29, 27, 29, "red")
    if p.get("cap"):
        cv.ellipse(24, 11, 12, 5, p["cap"])
        cv.rect(12, 11, 36, 13, p["cap"])
        cv.rect(24, 13, 40, 14, p["cap"])
    if p.get("hat"):
        cv.rect(14, 3, 34, 10, p["hat"])
        cv.rect(8, 10, 40, 12, p["hat"])
        cv.rect(14, 8, 34, 9, "yellow")
    cv.frame(0, 0, 47, 47, "black")
    cv.fix_cells()
    return cv


def figure(cv, x, y, who, s=1.0, arm=None, face="right", **over):
    """A standing figure about 40 * s pixels tall; (x, y) is the middle of its feet."""
    p = dict(PEOPLE.get(who, {}))
    p.update(over)
    hair, shirt = p.get("hair", "brown"), p.get("shirt", "red")
    legs = p.get("legs", "dgrey")
    # legs and feet
    cv.rect(x - 4 * s, y - 14 * s, x - 1 * s, y - 1, legs)
    cv.rect(x + 1 * s, y - 14 * s, x + 4 * s, y - 1, legs)
    cv.rect(x - 5 * s, y - 2 * s, x - 1 * s, y, "black")
    cv.rect(x + 1 * s, y - 2 * s, x + 5 * s, y, "black")
    # body
    cv.polygon([(x - 6 * s, y - 30 * s), (x + 6 * s, y - 30 * s), (x + 7 * s, y - 13 * s), (x - 7 * s, y - 13 * s)], shirt)
    # arms
    if arm == "up":
        cv.rect(x + 6 * s, y - 40 * s, x + 8 * s, y - 27 * s, shirt)
        cv.rect(x + 6 * s, y - 42 * s, x + 8 * s, y - 40 * s, "skin")
    elif arm == "out":
        cv.rect(x + 6 * s, y - 29 * s, x + 14 * s, y - 27 * s, shirt)
        cv.rect(x + 14 * s, y - 30 * s, x + 16 * s, y - 27 * s, "skin")
    else:
        cv.rect(x + 6 * s, y - 29 * s, x + 8 * s, y - 18 * s, shirt)
        cv.rect(x + 6 * s, y - 18 * s, x + 8 * s, y - 16 * s, "skin")
    cv.rect(x - 8 * s, y - 29 * s, x - 6 * s, y - 18 * s, shirt)
    cv.rect(x - 8 * s, y - 18 * s, x - 6 * s, y - 16 * s, "skin")
    # head
    hx, hy = x, y - 35 * s
    if p.get("style") == "long":
        cv.rect(hx - 5 * s, hy - 3 * s, hx + 5 * s, hy + 6 * s, hair)
    cv.ellipse(hx, hy, 5 * s, 5.5 * s, "skin")
    if p.get("style") != "bald":
        cv.ellipse(hx, hy - 3 * s, 5.2 * s, 3 * s, hair)
    if p.get("style") == "plaits":
        cv.rect(hx - 6 * s, hy - 1 * s, hx - 4 * s, hy + 7 * s, hair)
        cv.rect(hx + 4 * s, hy - 1 * s, hx + 6 * s, hy + 7 * s, hair)
    if p.get("style") == "bun":
        cv.ellipse(hx, hy - 6 * s, 2.5 * s, 2.5 * s, hair)
    if p.get("beard"):
        cv.ellipse(hx, hy + 3 * s, 4.5 * s, 3.5 * s, p["beard"])
    if p.get("cap"):
        cv.rect(hx - 5 * s, hy - 5 * s, hx + 5 * s, hy - 3 * s, p["cap"])
        d = 1 if face == "right" else -1
        cv.rect(min(hx, hx + 8 * s * d), hy - 3 * s, max(hx, hx + 8 * s * d), hy - 3 * s, p["cap"])
    if p.get("hat"):
        cv.rect(hx - 4 * s, hy - 9 * s, hx + 4 * s, hy - 4 * s, p["hat"])
        cv.rect(hx - 7 * s, hy - 4 * s, hx + 7 * s, hy - 3 * s, p["hat"])
    ex = hx + (2 * s if face == "right" else -2 * s)
    cv.rect(ex, hy - 1 * s, ex + max(0, s - 1), hy - 1 * s + max(0, s - 1), "black")


# -- the control panel -------------------------------------------------------------------------------
def arrow(cv, x, y0, y1, role, up):
    """A bold arrow in one cell column (x..x+7) between rows y0 and y1."""
    mid = (y0 + y1) // 2
    if up:
        cv.polygon([(x + 4, y0 + 3), (x + 8, y0 + 9), (x, y0 + 9)], role)
        cv.rect(x + 2, y0 + 9, x + 5, y1 - 4, role)
    else:
        cv.polygon([(x + 4, y1 - 3), (x + 8, y1 - 9), (x, y1 - 9)], role)
        cv.rect(x + 2, y0 + 4, x + 5, y1 - 9, role)
    return mid


def panel(table, trim, actor_role, choice_role, ornament=None):
    """The panel under the picture area, drawn at (0, 144). Its places match the control hotspots:
    columns 1-6 the portrait of the current actor (continue), column 7 the previous and next actor,
    column 9 the previous and next choice, columns 10-38 the text (confirm the shown choice)."""
    cv = Canvas(320, 56, table, fill="black")
    # outer trim: column 0, column 39, row 24 (the label strip) and the gap column 8
    cv.rect(0, 0, 7, 55, trim)
    cv.rect(312, 0, 319, 55, trim)
    cv.rect(0, 48, 319, 55, trim)
    cv.rect(64, 0, 71, 47, trim)
    # the portrait place: an empty frame with a "go on" sign until an actor is chosen
    cv.rect(8, 0, 55, 47, "dgrey")
    cv.frame(8, 0, 55, 47, "black")
    cv.polygon([(24, 12), (24, 36), (40, 24)], "lgrey")
    # actor arrows (column 7) and choice arrows (column 9)
    cv.rect(56, 0, 63, 47, "dgrey")
    cv.rect(72, 0, 79, 47, "dgrey")
    arrow(cv, 56, 0, 23, actor_role, True)
    arrow(cv, 56, 24, 47, actor_role, False)
    arrow(cv, 72, 0, 23, choice_role, True)
    arrow(cv, 72, 24, 47, choice_role, False)
    cv.hline(56, 63, 23, "black")
    cv.hline(72, 79, 23, "black")
    # the labels under them, light on a dark strip, in letters five pixels wide (three are too few to
    # tell O from 0 or K from H on the screen)
    cv.rect(8, 48, 311, 55, "black")
    for x, label in ((10, "GO ON"), (46, "WHO"), (70, "CHOICE")):
        cv.text(x, 48, label, "white")
    hint = "PICK THE TEXT TO CONFIRM"
    cv.text(310 - cv.text_width(hint), 48, hint, "white")
    if ornament:
        ornament(cv)
    cv.fix_cells()
    return cv


# -- comic panels and scenery ------------------------------------------------------------------------
def comic(w, h, table, bg):
    cv = Canvas(w, h, table, fill=bg)
    return cv


def finish(cv, border="black"):
    cv.frame(0, 0, cv.w - 1, cv.h - 1, border)
    cv.fix_cells()
    return cv


def waves(cv, x0, y0, x1, y1, sea, crest, seed, step=6):
    cv.rect(x0, y0, x1, y1, sea)
    r = Rand(seed)
    for y in range(y0 + 2, y1, step):
        x = x0 + r.int(0, 11)
        while x < x1:
            ln = r.int(3, 7)
            cv.hline(x, min(x1, x + ln), y, crest)
            x += ln + r.int(6, 16)


def sky_bands(cv, x0, y0, x1, y1, roles):
    n = len(roles)
    for i, role in enumerate(roles):
        a = y0 + (y1 - y0 + 1) * i // n
        b = y0 + (y1 - y0 + 1) * (i + 1) // n - 1
        cv.rect(x0, a, x1, b, role)


def ship(cv, x, y, s, hull="brown", sail="white", flag="red", lit=None):
    """A two-masted ship; (x, y) the middle of its waterline."""
    cv.polygon([(x - 22 * s, y - 6 * s), (x + 24 * s, y - 6 * s), (x + 18 * s, y), (x - 18 * s, y)], hull)
    cv.rect(x - 8 * s, y - 34 * s, x - 7 * s, y - 6 * s, "black")
    cv.rect(x + 8 * s, y - 28 * s, x + 9 * s, y - 6 * s, "black")
    cv.polygon([(x - 6 * s, y - 32 * s), (x - 6 * s, y - 9 * s), (x + 6 * s, y - 10 * s)], sail)
    cv.polygon([(x + 10 * s, y - 26 * s), (x + 10 * s, y - 9 * s), (x + 20 * s, y - 10 * s)], sail)
    cv.rect(x - 7 * s, y - 38 * s, x - 2 * s, y - 35 * s, flag)
    if lit:
        cv.rect(x + 20 * s, y - 10 * s, x + 21 * s, y - 8 * s, lit)


def rowboat(cv, x, y, s, hull="brown"):
    cv.polygon([(x - 10 * s, y - 4 * s), (x + 10 * s, y - 4 * s), (x + 7 * s, y), (x - 7 * s, y)], hull)


def house(cv, x0, y0, x1, y1, wall, roof, window="yellow", door="brown"):
    cv.rect(x0, y0, x1, y1, wall)
    cv.polygon([(x0 - 3, y0), ((x0 + x1) / 2, y0 - (x1 - x0) / 2), (x1 + 3, y0)], roof)
    ww = max(3, (x1 - x0) // 5)
    cv.rect(x0 + ww, y0 + 4, x0 + 2 * ww, y0 + 4 + ww, window)
    cv.rect(x1 - 2 * ww, y1 - 2 * ww - 2, x1 - ww, y1, door)


def cape_wendle(cv):
    """The cliff of Cape Wendle and its lighthouse: red and white bands, door and cap. The lantern
    room between the bands and the cap is each frame's own."""
    cv.polygon([(184, 143), (200, 124), (216, 118), (319, 116), (319, 143)], "dgrey")
    cv.polygon([(200, 124), (216, 118), (319, 116), (319, 121), (214, 122)], "green")
    for i, y in enumerate(range(88, 120, 8)):
        cv.rect(240 - i, y, 271 + i, y + 7, "white" if i % 2 == 0 else "red")
    cv.rect(248, 104, 255, 119, "brown")
    cv.ellipse(256, 65, 17, 14, "red")


def beam(cv, x, y, x_end, spread, role, y_dir=0):
    """A wedge of light from (x, y) to the column x_end."""
    cv.polygon([(x, y - 1), (x_end, y - spread + y_dir), (x_end, y + spread + y_dir), (x, y + 1)], role)
