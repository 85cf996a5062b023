"""Frames and pictures of the episodes (chapters 1-8), in the picture order of episodes.py:
1 hero portrait, 2 helper portrait, 3 opening, 4 the choice, 5 its outcome (drawn over 4 at the same
place by image set 50), 6 the helper's first page, 7 the ending, 8 the setback after a failed choice;
and the frame and panel of the epilogue (chapter 9)."""
from common import beam, cape_wendle, comic, figure, finish, house, panel, portrait, rowboat, ship, sky_bands, waves
from episodes import EPILOGUE
from palette import table_for_chapter
from pixlib import Canvas
import props as P

# The outcome picture is the top of the choice picture, redrawn; in chapter 3 the bell rises from the
# bottom, so there it is the whole picture.
OUTCOME_ROWS = {3: 80}


def ground(cv, y, role, top=None):
    cv.rect(0, y, cv.w - 1, cv.h - 1, role)
    if top:
        cv.hline(0, cv.w - 1, y, top)


# -- chapter 1: Brindle market at dusk ---------------------------------------------------------------
def c1_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 79, ["dusk", "purple", "lilac", "orange"])
    cv.stars(0, 0, 319, 18, "white", 20, seed=1, on="dusk")
    for x0, w, h, wall, roof in ((0, 40, 70, "brown", "red"), (40, 48, 56, "dgrey", "purple"),
                                 (88, 40, 74, "brown", "red"), (232, 48, 66, "dgrey", "red"),
                                 (280, 40, 58, "brown", "purple")):
        cv.rect(x0, 120 - h, x0 + w - 1, 119, wall)
        cv.polygon([(x0 - 2, 120 - h), (x0 + w / 2, 120 - h - 16), (x0 + w + 1, 120 - h)], roof)
        for wy in range(120 - h + 8, 112, 16):
            cv.rect(x0 + 8, wy, x0 + 15, wy + 7, "yellow")
            cv.rect(x0 + w - 16, wy, x0 + w - 9, wy + 7, "yellow")
    ground(cv, 120, "lgrey", "dgrey")
    for y in range(124, 144, 6):
        for x in range((y // 6 % 2) * 8, 320, 16):
            cv.hline(x, x + 5, y, "dgrey")
    # the fish stall: striped awning, counter, fish, a gull on the roof
    cv.rect(152, 60, 215, 63, "brown")
    P.stripes(cv, 152, 64, 215, 75, "red", "white")
    cv.rect(156, 76, 159, 119, "brown")
    cv.rect(208, 76, 211, 119, "brown")
    cv.rect(152, 96, 215, 119, "brown")
    for fx in range(164, 208, 12):
        P.fish(cv, fx, 94)
    P.gull(cv, 196, 52, 0.8)
    # a string of lanterns
    for x in range(120, 320, 16):
        cv.rect(x, 40 + abs((x % 64) - 32) // 4, x + 3, 43 + abs((x % 64) - 32) // 4, "yellow")
    cv.fix_cells()
    return cv


def c1_opening(t):
    cv = comic(144, 88, t, "purple")
    sky_bands(cv, 0, 0, 143, 60, ["dusk", "purple", "lilac"])
    ground(cv, 72, "lgrey", "dgrey")
    cv.rect(96, 30, 143, 72, "brown")
    cv.polygon([(92, 30), (120, 12), (147, 30)], "red")
    cv.rect(104, 40, 111, 47, "yellow")
    figure(cv, 44, 86, "wren", s=1.4, arm="up")
    P.gull(cv, 86, 16, 1.2, flying=True)
    P.chart(cv, 78, 20, 12, 8)
    return finish(cv)


def c1_choice(t, done=False):
    cv = comic(96, 72, t, "lilac")
    sky_bands(cv, 0, 0, 95, 48, ["purple", "lilac"])
    cv.polygon([(0, 48), (95, 36), (95, 71), (0, 71)], "red")
    for y in range(44, 72, 6):
        cv.hline(0, 95, y, "brown")
    if done:
        P.gull(cv, 60, 12, 1.2, flying=True)
        P.fish(cv, 60, 18)
        P.chart(cv, 30, 24, 14, 9)
    else:
        P.gull(cv, 54, 22, 1.5)
        P.chart(cv, 44, 32, 18, 5)
    cv.ellipse(14, 56, 7, 7, "skin")
    cv.ellipse(14, 51, 7, 4, "orange")
    cv.rect(18, 56, 19, 57, "black")
    return finish(cv)


def c1_helper(t):
    cv = comic(96, 64, t, "lilac")
    ground(cv, 50, "lgrey", "dgrey")
    cv.rect(48, 14, 95, 50, "brown")
    P.stripes(cv, 48, 14, 95, 22, "red", "white")
    P.gull(cv, 76, 8, 0.8)
    figure(cv, 26, 62, "pip", s=1.2, arm="up")
    return finish(cv)


def c1_ending(t):
    cv = comic(112, 72, t, "brown")
    cv.rect(0, 56, 111, 71, "dgrey")
    cv.rect(60, 8, 103, 40, "dusk")
    cv.frame(60, 8, 103, 40, "black", 2)
    cv.stars(62, 10, 101, 38, "white", 8, seed=11, on="dusk")
    figure(cv, 32, 70, "sela", s=1.4, arm="out")
    P.chart(cv, 50, 26, 22, 14)
    return finish(cv)


def c1_setback(t):
    cv = comic(80, 48, t, "lilac")
    cv.polygon([(0, 36), (79, 28), (79, 47), (0, 47)], "red")
    P.gull(cv, 48, 22, 1.2)
    cv.rect(8, 28, 22, 33, "skin")
    cv.rect(20, 14, 30, 16, "black")
    cv.text(4, 4, "SKRAA!", "white")
    return finish(cv)


# -- chapter 2: Fennick Hill at sunset ---------------------------------------------------------------
def c2_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 90, ["blue", "sky", "orange", "yellow"])
    cv.ellipse(250, 88, 18, 18, "yellow")
    P.hills(cv, 92, 0, 319, 20, "green", seed=2, period=90)
    P.hills(cv, 112, 0, 319, 12, "grass", seed=4, period=70)
    cv.polygon([(0, 40), (30, 20), (56, 34), (80, 60), (100, 100), (0, 100)], "dgrey")
    cv.polygon([(10, 44), (30, 26), (48, 38), (40, 60), (20, 70)], "lgrey")
    # the farm: house, stone wall, gate
    house(cv, 256, 64, 303, 104, "white", "red", window="yellow", door="brown")
    cv.rect(120, 100, 319, 107, "lgrey")
    for x in range(120, 320, 8):
        cv.vline(x, 100, 107, "dgrey")
    cv.rect(200, 84, 263, 115, "grass")
    for x in (200, 216, 232, 248, 260):
        cv.rect(x, 84, x + 3, 115, "brown")
    for y in (88, 100, 111):
        cv.rect(200, y, 263, y + 2, "brown")
    cv.line(200, 112, 263, 86, "brown", t=2)
    cv.fix_cells()
    return cv


def c2_opening(t):
    cv = comic(144, 88, t, "orange")
    sky_bands(cv, 0, 0, 143, 50, ["sky", "orange", "yellow"])
    P.hills(cv, 66, 0, 143, 10, "grass", seed=6)
    house(cv, 96, 34, 135, 66, "white", "red")
    figure(cv, 34, 86, "wren", s=1.3)
    figure(cv, 60, 86, "ada", s=1.3, arm="out", face="left")
    return finish(cv)


def c2_choice(t, done=False):
    cv = comic(96, 72, t, "sky")
    cv.polygon([(0, 0), (95, 0), (95, 71), (60, 71), (50, 40), (30, 30), (0, 28)], "dgrey")
    cv.rect(50, 34, 95, 37, "lgrey")
    cv.rect(0, 56, 95, 71, "grass")
    if done:
        P.goat(cv, 24, 22, 1.0, face="left")
    else:
        P.goat(cv, 76, 26, 1.0, face="left")
    cv.ellipse(16, 60, 5, 5, "skin")
    cv.ellipse(16, 56, 5, 3, "orange")
    cv.ellipse(26, 64, 3, 3, "red")
    return finish(cv)


def c2_helper(t):
    cv = comic(96, 64, t, "orange")
    sky_bands(cv, 0, 0, 95, 40, ["sky", "orange"])
    cv.rect(0, 40, 95, 63, "grass")
    cv.rect(40, 36, 95, 48, "lgrey")
    for x in range(40, 96, 8):
        cv.vline(x, 36, 48, "dgrey")
    figure(cv, 26, 62, "ada", s=1.2, arm="up")
    cv.text(52, 8, "MEH!", "white")
    return finish(cv)


def c2_ending(t):
    cv = comic(112, 72, t, "blue")
    cv.stars(0, 0, 111, 30, "white", 12, seed=22, on="blue")
    cv.ellipse(90, 14, 7, 7, "white")
    cv.rect(0, 36, 111, 44, "sky")
    cv.rect(0, 44, 111, 71, "green")
    figure(cv, 40, 70, "ada", s=1.3, arm="out")
    P.goat(cv, 70, 58, 1.0, face="left")
    return finish(cv)


def c2_setback(t):
    cv = comic(80, 48, t, "sky")
    cv.polygon([(0, 0), (79, 0), (79, 47), (40, 47), (30, 24), (0, 20)], "dgrey")
    cv.rect(30, 26, 79, 29, "lgrey")
    P.goat(cv, 66, 18, 0.8, face="right")
    cv.rect(6, 36, 20, 40, "skin")
    return finish(cv)


# -- chapter 3: the harbour in the morning -----------------------------------------------------------
def c3_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 63, ["sky", "sky", "white"])
    P.cloud(cv, 200, 20, 60, "white")
    P.cloud(cv, 290, 30, 40, "white")
    waves(cv, 0, 64, 319, 143, "cyan", "sky", seed=3, step=6)
    # the chapel on the quay, its belfry empty
    cv.rect(0, 100, 120, 143, "lgrey")
    cv.rect(0, 100, 120, 102, "dgrey")
    cv.rect(16, 40, 71, 100, "white")
    cv.polygon([(12, 40), (44, 20), (76, 40)], "red")
    cv.rect(36, 4, 51, 20, "white")
    cv.rect(40, 8, 47, 18, "black")
    cv.polygon([(34, 4), (44, -6), (54, 4)], "red")
    cv.rect(40, 60, 47, 100, "brown")
    cv.rect(24, 56, 31, 72, "sky")
    cv.rect(56, 56, 63, 72, "sky")
    house(cv, 80, 76, 111, 100, "orange", "red")
    # the rowboat out on the water
    rowboat(cv, 212, 100, 3.0, hull="red")
    figure(cv, 200, 90, "tib", s=0.7)
    figure(cv, 224, 90, "wren", s=0.7, face="left")
    cv.fix_cells()
    return cv


def c3_opening(t):
    cv = comic(144, 88, t, "sky")
    waves(cv, 0, 50, 143, 87, "cyan", "sky", seed=31)
    cv.rect(0, 60, 60, 87, "lgrey")
    cv.rect(8, 10, 47, 60, "white")
    cv.rect(20, 16, 35, 30, "black")
    cv.text(51, 18, "?", "black")
    rowboat(cv, 100, 72, 2.0, hull="red")
    figure(cv, 40, 86, "tib", s=1.2, arm="out")
    return finish(cv)


def c3_choice(t, done=False):
    cv = comic(112, 80, t, "cyan")
    cv.rect(0, 0, 111, 15, "sky")
    cv.rect(0, 16, 111, 79, "green")
    cv.rect(0, 16, 111, 17, "white")
    rowboat(cv, 56, 16, 2.2, hull="red")
    if done:
        P.bell(cv, 84, 14, 1.0)
        cv.line(56, 12, 84, 14, "brown")
    else:
        cv.vline(56, 16, 56, "brown")
        P.bell(cv, 56, 56, 0.9)
    cv.rect(0, 72, 111, 79, "dgrey")
    return finish(cv)


def c3_helper(t):
    cv = comic(96, 64, t, "sky")
    waves(cv, 0, 36, 95, 63, "cyan", "sky", seed=33)
    rowboat(cv, 48, 40, 3.0, hull="red")
    figure(cv, 40, 30, "wren", s=0.7, arm="out")
    cv.rect(56, 30, 63, 37, "lgrey")
    return finish(cv)


def c3_ending(t):
    cv = comic(112, 80, t, "orange")
    sky_bands(cv, 0, 0, 111, 50, ["sky", "orange", "yellow"])
    cv.rect(32, 24, 79, 79, "white")
    cv.polygon([(28, 24), (56, 6), (84, 24)], "red")
    cv.rect(44, 30, 67, 50, "black")
    P.bell(cv, 56, 30, 0.8)
    for dx in (-30, 30):
        cv.line(56 + dx, 34, 56 + dx * 1.4, 30, "black")
        cv.line(56 + dx, 42, 56 + dx * 1.4, 44, "black")
    return finish(cv)


def c3_setback(t):
    cv = comic(80, 48, t, "sky")
    waves(cv, 0, 30, 79, 47, "cyan", "sky", seed=34)
    cv.polygon([(10, 22), (70, 34), (66, 40), (12, 30)], "red")
    figure(cv, 40, 30, "tib", s=0.6, arm="up")
    return finish(cv)


# -- chapter 4: the Star Tower at night --------------------------------------------------------------
def c4_frame(t):
    cv = Canvas(320, 144, t, fill="dusk")
    sky_bands(cv, 0, 0, 319, 110, ["blue", "dusk", "dusk", "purple"])
    cv.stars(0, 0, 319, 90, "white", 90, seed=4)
    cv.ellipse(60, 30, 10, 10, "white")
    P.hills(cv, 112, 0, 319, 16, "green", seed=40, period=80)
    cv.polygon([(180, 143), (236, 104), (292, 143)], "green")
    # the tower and its dome
    cv.rect(216, 56, 255, 107, "lgrey")
    cv.ellipse(236, 56, 26, 22, "white")
    cv.rect(208, 56, 263, 59, "dgrey")
    cv.rect(232, 34, 239, 56, "black")
    cv.rect(230, 80, 241, 107, "brown")
    cv.rect(222, 64, 227, 72, "yellow")
    cv.fix_cells()
    return cv


def c4_opening(t):
    cv = comic(144, 88, t, "dusk")
    cv.stars(0, 0, 143, 60, "white", 30, seed=41, on="dusk")
    cv.rect(0, 72, 143, 87, "green")
    cv.rect(80, 24, 127, 72, "lgrey")
    cv.ellipse(104, 24, 26, 18, "white")
    cv.rect(96, 48, 111, 72, "yellow")
    figure(cv, 40, 86, "wren", s=1.3)
    figure(cv, 100, 86, "orla", s=1.3, arm="out", face="left")
    return finish(cv)


def c4_choice(t, done=False):
    cv = comic(96, 72, t, "dgrey")
    cv.rect(0, 0, 95, 40, "blue")
    cv.stars(0, 0, 95, 40, "white", 16, seed=42, on="blue")
    if done:
        cv.ellipse(72, 12, 4, 4, "white")
        cv.polygon([(70, 10), (16, 2), (18, 8), (70, 15)], "sky")
    cv.rect(0, 40, 95, 71, "dgrey")
    cv.polygon([(20, 66), (30, 66), (62, 30), (56, 26)], "lgrey")
    cv.rect(22, 60, 34, 71, "black")
    return finish(cv)


def c4_helper(t):
    cv = comic(96, 64, t, "dgrey")
    cv.rect(0, 0, 95, 20, "blue")
    cv.stars(0, 0, 95, 20, "white", 8, seed=43, on="blue")
    cv.ring(66, 38, 16, 16, "brown", t=3)
    cv.line(50, 38, 82, 38, "brown")
    cv.line(66, 22, 66, 54, "brown")
    figure(cv, 32, 62, "orla", s=1.2, arm="out")
    return finish(cv)


def c4_ending(t):
    cv = comic(112, 72, t, "brown")
    cv.rect(0, 52, 111, 71, "dgrey")
    cv.rect(50, 30, 99, 52, "white")
    cv.vline(74, 30, 52, "lgrey")
    cv.ellipse(62, 40, 3, 3, "black")
    cv.line(62, 40, 72, 34, "black")
    figure(cv, 26, 70, "orla", s=1.3, arm="out")
    return finish(cv)


def c4_setback(t):
    cv = comic(80, 48, t, "black")
    cv.ellipse(40, 24, 20, 20, "lgrey")
    cv.ellipse(34, 20, 6, 4, "dgrey")
    cv.ellipse(46, 28, 8, 5, "dgrey")
    return finish(cv)


# -- chapter 6: the frozen inlet ---------------------------------------------------------------------
def c6_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 71, ["grey", "lgrey", "white"])
    P.snow(cv, 0, 0, 319, 70, 80, seed=6)
    P.hills(cv, 72, 0, 319, 18, "white", seed=60, period=70)
    cv.rect(0, 88, 319, 143, "sky")
    for x, y, w in ((20, 96, 60), (110, 104, 50), (40, 124, 70), (250, 120, 60), (150, 132, 40)):
        cv.ellipse(x, y, w / 2, 5, "white")
    cv.rect(0, 128, 80, 143, "white")
    # the ferry stuck in the ice
    cv.polygon([(168, 96), (247, 96), (238, 107), (176, 107)], "brown")
    cv.rect(184, 76, 223, 95, "red")
    cv.rect(190, 80, 197, 87, "yellow")
    cv.rect(206, 80, 213, 87, "yellow")
    cv.rect(180, 72, 227, 75, "dgrey")
    cv.rect(232, 76, 233, 95, "black")
    cv.rect(230, 72, 235, 76, "yellow")
    cv.fix_cells()
    return cv


def c6_opening(t):
    cv = comic(144, 88, t, "lgrey")
    P.snow(cv, 0, 0, 143, 60, 30, seed=61, on="lgrey")
    cv.rect(0, 60, 143, 87, "white")
    cv.rect(80, 56, 143, 64, "brown")
    cv.polygon([(96, 48), (143, 48), (140, 56), (100, 56)], "brown")
    cv.rect(108, 34, 131, 48, "red")
    figure(cv, 34, 86, "olin", s=1.3, arm="out")
    figure(cv, 58, 86, "wren", s=1.1, legs="brown")
    return finish(cv)


def c6_choice(t, done=False):
    cv = comic(112, 72, t, "lgrey")
    cv.rect(0, 0, 111, 24, "lgrey")
    cv.rect(0, 24, 111, 71, "white")
    if done:
        cv.polygon([(60, 24), (111, 22), (111, 30), (60, 28)], "mblue")
        cv.line(40, 30, 60, 26, "black")
    cv.polygon([(10, 52), (80, 52), (74, 62), (16, 62)], "brown")
    cv.rect(24, 36, 59, 51, "red")
    figure(cv, 70, 52, "olin", s=0.9, arm="out")
    cv.line(84, 30, 100, 40, "brown", t=2)
    return finish(cv)


def c6_helper(t):
    cv = comic(96, 64, t, "red")
    cv.rect(40, 10, 87, 44, "white")
    cv.frame(40, 10, 87, 44, "brown", 2)
    cv.rect(48, 18, 79, 36, "lgrey")
    figure(cv, 26, 62, "wren", s=1.2, arm="out")
    return finish(cv)


def c6_ending(t):
    cv = comic(112, 72, t, "lgrey")
    P.snow(cv, 0, 0, 111, 40, 16, seed=62, on="lgrey")
    cv.rect(0, 56, 111, 71, "white")
    house(cv, 50, 24, 103, 56, "orange", "red")
    figure(cv, 28, 70, "olin", s=1.2, arm="out")
    cv.rect(40, 50, 47, 56, "white")
    cv.rect(42, 48, 45, 50, "red")
    return finish(cv)


def c6_setback(t):
    cv = comic(80, 48, t, "white")
    cv.polygon([(8, 30), (70, 22), (72, 32), (12, 40)], "brown")
    cv.rect(26, 18, 50, 28, "red")
    cv.text(4, 4, "CREAK", "dgrey")
    return finish(cv)


# -- chapter 7: the Clockwork Fair -------------------------------------------------------------------
def c7_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 80, ["dusk", "purple", "lilac", "orange"])
    cv.stars(0, 0, 319, 20, "white", 24, seed=7, on="dusk")
    ground(cv, 116, "grass", "green")
    for x0, a, b in ((8, "red", "white"), (88, "blue", "yellow"), (272, "red", "yellow")):
        cv.polygon([(x0, 116), (x0 + 20, 72), (x0 + 40, 116)], a)
        cv.polygon([(x0 + 12, 116), (x0 + 20, 72), (x0 + 28, 116)], b)
        cv.rect(x0 + 19, 64, x0 + 20, 72, "black")
    # the carousel
    cv.polygon([(184, 64), (220, 40), (255, 64)], "red")
    P.stripes(cv, 184, 64, 255, 71, "yellow", "red")
    for x in range(188, 256, 16):
        cv.rect(x, 72, x + 1, 108, "yellow")
    cv.rect(184, 108, 255, 115, "brown")
    for x in (196, 228):
        cv.ellipse(x, 92, 7, 4, "white")
        cv.rect(x + 5, 84, x + 8, 90, "white")
    for x in range(120, 320, 16):
        cv.rect(x, 30 + abs((x % 64) - 32) // 4, x + 3, 33 + abs((x % 64) - 32) // 4, "yellow")
    cv.fix_cells()
    return cv


def c7_opening(t):
    cv = comic(144, 88, t, "lilac")
    sky_bands(cv, 0, 0, 143, 50, ["purple", "lilac"])
    cv.rect(0, 72, 143, 87, "grass")
    cv.polygon([(60, 30), (100, 10), (140, 30)], "red")
    for x in range(64, 140, 16):
        cv.rect(x, 30, x + 1, 70, "yellow")
    cv.rect(60, 66, 140, 72, "brown")
    figure(cv, 24, 86, "pip", s=1.2)
    figure(cv, 46, 86, "ada", s=0.9)
    return finish(cv)


def c7_choice(t, done=False):
    cv = comic(96, 72, t, "dgrey")
    P.gear(cv, 30, 44, 14, "yellow")
    P.gear(cv, 60, 52, 10, "orange")
    P.gear(cv, 74, 30, 8, "yellow")
    cv.rect(10, 8, 24, 12, "orange")
    cv.ring(12, 10, 6, 6, "orange", t=2)
    if done:
        for x, y in ((44, 8), (60, 14), (76, 6)):
            cv.rect(x, y, x + 3, y + 3, "white")
            cv.rect(x + 3, y - 8, x + 3, y, "white")
    return finish(cv)


def c7_helper(t):
    cv = comic(96, 64, t, "brown")
    cv.rect(0, 48, 95, 63, "dgrey")
    cv.rect(52, 20, 91, 48, "lgrey")
    P.gear(cv, 72, 32, 8, "yellow")
    figure(cv, 26, 62, "bram", s=1.2, arm="up")
    cv.rect(32, 14, 40, 17, "orange")
    return finish(cv)


def c7_ending(t):
    cv = comic(112, 72, t, "lilac")
    cv.rect(0, 60, 111, 71, "grass")
    cv.rect(0, 0, 111, 6, "red")
    cv.rect(54, 6, 55, 60, "yellow")
    cv.ellipse(54, 46, 18, 7, "white")
    cv.rect(66, 32, 72, 44, "white")
    cv.rect(40, 52, 42, 60, "white")
    cv.rect(66, 52, 68, 60, "white")
    figure(cv, 52, 44, "pip", s=0.8, arm="up")
    return finish(cv)


def c7_setback(t):
    cv = comic(80, 48, t, "dgrey")
    P.gear(cv, 26, 28, 12, "yellow")
    P.gear(cv, 52, 30, 9, "orange")
    cv.text(38, 4, "SQUEE", "white")
    return finish(cv)


# -- chapter 8: the storm ----------------------------------------------------------------------------
def c8_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 80, ["black", "night", "dgrey", "grey"])
    for x, y, w in ((40, 20, 90), (150, 12, 110), (260, 26, 100), (90, 50, 80)):
        P.cloud(cv, x, y, w, "dgrey")
    cv.polygon([(110, 0), (100, 26), (108, 26), (96, 56), (120, 20), (112, 20), (120, 0)], "yellow")
    waves(cv, 0, 84, 319, 143, "blue", "white", seed=8, step=5)
    for x in range(0, 320, 40):
        cv.polygon([(x, 96), (x + 20, 80), (x + 40, 96)], "mblue")
    ship(cv, 200, 108, 1.7, hull="brown", sail="lgrey")
    cv.fix_cells()
    return cv


def c8_opening(t):
    cv = comic(144, 88, t, "night")
    for x, w in ((30, 60), (100, 70)):
        P.cloud(cv, x, 18, w, "dgrey")
    waves(cv, 0, 56, 143, 87, "blue", "white", seed=81, step=4)
    ship(cv, 72, 70, 1.3, sail="lgrey")
    return finish(cv)


def c8_choice(t, done=False):
    cv = comic(112, 80, t, "night")
    cv.rect(0, 64, 111, 79, "brown")
    cv.rect(52, 0, 55, 64, "black")
    if done:
        cv.polygon([(56, 24), (56, 40), (96, 40)], "lgrey")
        cv.rect(56, 6, 80, 10, "lgrey")
    else:
        cv.polygon([(56, 4), (56, 40), (104, 40)], "lgrey")
    figure(cv, 28, 78, "sela", s=1.1, arm="out")
    cv.ring(26, 52, 8, 8, "brown", t=2)
    return finish(cv)


def c8_helper(t):
    cv = comic(96, 64, t, "night")
    P.cloud(cv, 60, 20, 60, "dgrey")
    cv.rect(30, 0, 33, 63, "black")
    cv.rect(16, 30, 47, 40, "brown")
    figure(cv, 32, 30, "wren", s=0.7, arm="out")
    return finish(cv)


def c8_ending(t):
    cv = comic(112, 72, t, "orange")
    sky_bands(cv, 0, 0, 111, 40, ["sky", "orange", "yellow"])
    waves(cv, 0, 40, 111, 71, "mblue", "sky", seed=82)
    cv.rect(96, 22, 99, 40, "white")
    cv.rect(95, 18, 100, 22, "yellow")
    ship(cv, 40, 56, 0.9)
    return finish(cv)


def c8_setback(t):
    cv = comic(80, 48, t, "night")
    cv.line(10, 40, 40, 10, "brown", t=2)
    cv.line(44, 8, 70, 20, "brown", t=2)
    cv.text(30, 30, "SNAP!", "white")
    return finish(cv)


# -- chapter 9: home at Cape Wendle ------------------------------------------------------------------
def c9_frame(t):
    cv = Canvas(320, 144, t)
    sky_bands(cv, 0, 0, 319, 95, ["sky", "sky", "white", "orange", "yellow"])
    cv.ellipse(60, 92, 16, 12, "yellow")
    waves(cv, 0, 96, 319, 143, "mblue", "sky", seed=9, step=5)
    # the lighthouse on its cliff, its lantern room by day
    cape_wendle(cv)
    cv.rect(232, 64, 279, 87, "sky")
    cv.rect(244, 66, 267, 85, "yellow")
    cv.rect(232, 84, 279, 87, "lgrey")
    cv.rect(282, 100, 303, 119, "lgrey")
    cv.polygon([(280, 101), (292, 89), (305, 101)], "red")
    cv.rect(285, 104, 291, 110, "yellow")
    ship(cv, 120, 120, 1.2)
    cv.fix_cells()
    return cv


def epilogue_art():
    """The frame and panel of the epilogue, and its bank: one blank cell, because a table bank holds
    at least one picture and the epilogue shows none of its own."""
    t = table_for_chapter(EPILOGUE)
    return c9_frame(t), panel(t, "orange", "sky", "yellow"), [Canvas(8, 8, t)]


def chapter_art(n, ep):
    """The frame, the panel and the bank pictures 1-8 of episode n."""
    t = table_for_chapter(n)
    g = globals()
    pick = lambda name: g[f"c{n}_{name}"]
    choice = pick("choice")
    outcome = choice(t, done=True).crop(0, 0, choice(t).w, OUTCOME_ROWS.get(n, 40))
    pics = [portrait(t, ep["hero"]), portrait(t, ep["helper"]), pick("opening")(t), choice(t), outcome,
            pick("helper")(t), pick("ending")(t), pick("setback")(t)]
    trims = {1: "brown", 2: "grass", 3: "lgrey", 4: "blue", 6: "lgrey", 7: "purple", 8: "dgrey"}
    pn = panel(t, trims[n], "sky", "yellow")
    return pick("frame")(t), pn, pics
