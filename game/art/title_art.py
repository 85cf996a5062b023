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


def title():
    cv = Canvas(320, 200, T, fill="dusk")
    sky_bands(cv, 0, 0, 319, 150, ["blue", "dusk", "dusk", "purple", "lilac"])
    cv.stars(0, 0, 319, 120, "white", 110, seed=100)
    _lighthouse(cv, 248, 92)
    waves(cv, 0, 150, 319, 199, "blue", "sky", seed=101, step=5)
    cv.polygon([(180, 199), (200, 172), (230, 168), (319, 166), (319, 199)], "dgrey")
    cv.polygon([(200, 172), (230, 168), (319, 166), (319, 171), (228, 172)], "green")
    ship(cv, 80, 168, 1.4, sail="lgrey", lit="yellow")
    # the name, in big letters with a shadow
    w = cv.text_width("MORVANTIS", scale=4)
    x0 = (320 - w) // 2
    cv.text(x0 + 2, 22, "MORVANTIS", "black", scale=4)
    cv.text(x0, 20, "MORVANTIS", "yellow", scale=4)
    sub = "THE LIGHT OF CAPE WENDLE"
    cv.text((320 - cv.text_width(sub, scale=1)) // 2, 56, sub, "white")
    cv.fix_cells()
    return cv


def ending():
    cv = Canvas(304, 128, T, fill="orange")
    sky_bands(cv, 0, 0, 303, 80, ["sky", "sky", "orange", "yellow"])
    cv.ellipse(70, 80, 20, 14, "yellow")
    waves(cv, 0, 80, 303, 127, "blue", "sky", seed=110, step=5)
    cv.rect(120, 100, 303, 127, "brown")
    cv.rect(120, 100, 303, 101, "black")
    _lighthouse(cv, 270, 30, lit=False)
    for i, who in enumerate(("olin", "wren", "pip", "tib", "marra", "sela")):
        figure(cv, 140 + i * 22, 122, who, s=1.0, arm="up" if who in ("wren", "pip") else None)
    ship(cv, 60, 98, 1.0)
    cv.text(62, 12, "THE END", "black", scale=3)
    cv.text(60, 10, "THE END", "white", scale=3)
    cv.frame(0, 0, 303, 127, "black")
    cv.fix_cells()
    return cv
