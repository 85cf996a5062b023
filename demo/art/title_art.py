"""The title picture (garde0.bin, 320 x 200) and the ending picture (final1.bin, drawn at (8, 8)
over chapter 9's frame). Both are shown through the second dithering table."""
from common import beam, figure, ship, sky_bands, waves
from pixlib import Canvas

T = 1


def _lighthouse(cv, x, y, lit=True):
    """A lighthouse whose lantern is at (x, y); the tower reaches down 64 rows."""
    for i, yy in enumerate(range(y + 16, y + 80, 8)):
        cv.rect(x - 12 - i, yy, x + 11 + i, yy + 7, "white" if i % 2 == 0 else "red")
    cv.rect(x - 16, y + 12, x + 15, y + 15, "lgrey")
    cv.rect(x - 8, y - 4, x + 7, y + 11, "yellow" if lit else "dgrey")
    cv.ellipse(x, y - 6, 11, 8, "red")
    cv.rect(x - 8, y - 4, x + 7, y + 11, "yellow" if lit else "dgrey")
    if lit:
        beam(cv, x - 8, y + 3, 0, 26, "yellow", y_dir=-10)
        beam(cv, x + 7, y + 3, 319, 20, "yellow", y_dir=-16)
        cv.rect(x - 8, y - 4, x + 7, y + 11, "white")


def _plate(cv, x0, y0, x1, y1, rim):
    """A black plate for lettering, its edges on cell columns, so that the letters, the plate and its
    rim are the only colours of every cell row they share."""
    assert x0 % 8 == 0 and (x1 + 1) % 8 == 0, (x0, x1)
    cv.rect(x0, y0, x1, y1, "black")
    cv.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, rim)


def _centred(cv, y, s, role, scale=1):
    x = (cv.w - cv.text_width(s, scale=scale)) // 2
    cv.text(x, y, s, role, scale=scale)


def title():
    cv = Canvas(320, 200, T, fill="dusk")
    sky_bands(cv, 0, 0, 319, 150, ["blue", "dusk", "dusk", "purple", "lilac"])
    cv.stars(0, 0, 319, 120, "white", 110, seed=100)
    _lighthouse(cv, 248, 92)
    waves(cv, 0, 150, 319, 199, "blue", "sky", seed=101, step=5)
    cv.polygon([(180, 199), (200, 172), (230, 168), (319, 166), (319, 199)], "dgrey")
    cv.polygon([(200, 172), (230, 168), (319, 166), (319, 171), (228, 172)], "green")
    ship(cv, 80, 168, 1.4, sail="lgrey", lit="yellow")
    # the name on its plate
    _plate(cv, 40, 12, 279, 67, "yellow")
    _centred(cv, 19, "MORVANTIS", "yellow", scale=4)
    _centred(cv, 55, "THE LIGHT OF CAPE WENDLE", "white")
    # what to press, at the foot of the picture
    _plate(cv, 64, 183, 255, 197, "lgrey")
    _centred(cv, 187, "PRESS SPACE OR ENTER", "white")
    cv.fix_cells()
    return cv


def ending():
    """Drawn at (8, 8), it reaches down to the screen's last row over the picture area and the whole
    panel, so nothing of the epilogue's title card or the panel's labels stays beside it."""
    cv = Canvas(304, 192, T, fill="sky")
    sky_bands(cv, 0, 0, 303, 104, ["sky", "sky", "sky", "orange", "yellow"])
    cv.ellipse(70, 104, 22, 16, "yellow")
    waves(cv, 0, 104, 303, 175, "blue", "sky", seed=110, step=5)
    cv.rect(120, 132, 303, 175, "brown")
    cv.rect(120, 132, 303, 133, "black")
    for x in range(136, 304, 24):
        cv.rect(x, 134, x + 1, 175, "black")
    _lighthouse(cv, 270, 44, lit=False)
    cv.rect(254, 124, 287, 131, "white")
    for i, who in enumerate(("olin", "wren", "pip", "tib", "marra", "sela")):
        figure(cv, 140 + i * 20, 150, who, s=1.0, arm="up" if who in ("wren", "pip") else None)
    ship(cv, 60, 130, 1.2)
    _plate(cv, 64, 8, 239, 43, "white")
    _centred(cv, 15, "THE END", "white", scale=3)
    _plate(cv, 0, 176, 303, 191, "dgrey")
    _centred(cv, 180, "PRESS ESC TO CLOSE THE BOOK", "white")
    cv.frame(0, 0, 303, 175, "black")
    cv.fix_cells()
    return cv
