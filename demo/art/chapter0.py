"""Chapter 0, "The Dark Lighthouse": Cape Wendle on a night of fog.

The frame shows the lighthouse (the tower is the hotspot of Tib and Marra, the keepers) and Olin's
cottage at its foot (the hotspot of Wren and her grandfather Olin). Picture places are the ones the
built-in story tables give; image sets continue pictures drawn at the same place:
10 + 14 the great lamp dying, 15 + 16 the signal lamp opened, 17 / 18 the tower's signal blinking,
13 (with 11) the cottage's window lit.
"""
from common import (beam, cape_wendle, comic, figure, finish, panel, portrait, rowboat, ship, sky_bands, waves)
from pixlib import Canvas, Rand

T = 0  # chapter 0 uses the first dithering table


def _tower_lantern(cv, x, y, lit):
    """The lantern room of the tower, 48 x 24 at (x, y): glass, bars and the lamp (lit or dark)."""
    cv.rect(x, y, x + 47, y + 23, "night")
    cv.rect(x + 12, y + 2, x + 35, y + 21, "yellow" if lit else "dgrey")
    for bx in (x + 12, x + 20, x + 28, x + 35):
        cv.vline(bx, y + 2, y + 21, "black")
    cv.hline(x + 12, x + 35, y + 2, "black")
    if lit:
        cv.ellipse(x + 24, y + 12, 5, 6, "white")
        beam(cv, x + 12, y + 11, x, 6, "yellow")
        beam(cv, x + 35, y + 11, x + 47, 6, "yellow")
    else:
        cv.ellipse(x + 24, y + 13, 4, 5, "grey")
    cv.hline(x + 8, x + 39, y + 23, "black")


def frame():
    cv = Canvas(320, 144, T, fill="night")
    cv.rect(0, 0, 319, 95, "night")
    cv.stars(0, 0, 319, 70, "white", 70, seed=3, on="night")
    cv.ellipse(60, 24, 9, 9, "lgrey")
    cv.ellipse(64, 22, 8, 8, "night")
    # fog on the horizon, the sea, the rocks called the Teeth
    waves(cv, 0, 96, 319, 143, "blue", "mblue", seed=5, step=5)
    for fx, fy, fw in ((20, 90, 40), (90, 93, 60), (170, 89, 34), (40, 99, 24), (290, 92, 30)):
        cv.ellipse(fx, fy, fw, 3, "grey")
    for tx, th in ((116, 10), (130, 16), (146, 8), (160, 12)):
        cv.polygon([(tx - 6, 136), (tx, 136 - th), (tx + 6, 136)], "black")
    # the lighthouse on its cliff: the rod on its cap, the dark lantern room, the gallery
    cape_wendle(cv)
    cv.rect(255, 42, 256, 51, "black")
    _tower_lantern(cv, 232, 64, lit=False)
    cv.rect(232, 84, 279, 87, "lgrey")
    cv.rect(232, 87, 279, 87, "black")
    # Olin's cottage at the tower's foot
    _cottage(cv, lit=False)
    cv.fix_cells()
    return cv


def _cottage(cv, lit):
    cv.rect(282, 100, 303, 119, "lgrey")
    cv.polygon([(280, 101), (292, 89), (305, 101)], "red")
    cv.rect(298, 90, 300, 96, "dgrey")
    cv.rect(285, 104, 291, 110, "yellow" if lit else "black")
    cv.rect(295, 107, 300, 119, "brown")


def cottage_lit():
    """Picture 13: the cottage with its window lit, cut from the frame at (280, 88)."""
    cv = frame()
    _cottage(cv, lit=True)
    cv.fix_cells()
    return cv.crop(280, 88, 24, 32)


def tower_signal(on):
    """Pictures 17 and 18, at (232, 64): the tower's lantern room from outside, the great lamp still
    cold behind the glass, and Marra's signal lamp on the gallery rail, shuttered (17) and open (18)."""
    cv = frame()
    _tower_lantern(cv, 232, 64, lit=False)
    cv.rect(234, 76, 241, 83, "black")
    if on:
        cv.rect(235, 77, 240, 82, "yellow")
        cv.rect(237, 79, 238, 80, "white")
        cv.rect(242, 79, 243, 80, "yellow")
        cv.rect(232, 72, 233, 73, "yellow")
        cv.rect(232, 86, 233, 87, "yellow")
    else:
        for y in range(77, 83, 2):
            cv.hline(235, 240, y, "dgrey")
    cv.fix_cells()
    return cv.crop(232, 64, 48, 24)


def the_panel():
    return panel(T, "grey", "sky", "yellow")


def portraits():
    return [portrait(T, w) for w in ("wren", "olin", "tib", "marra", "pip")] + [spyglass_sela()]


def spyglass_sela():
    """Picture 6: Captain Sela as Marra sees her through the spyglass (also actor 6's portrait)."""
    cv = portrait(T, "sela")
    ring = Canvas(48, 48, T, fill="black")
    for y in range(48):
        for x in range(48):
            if (x - 23.5) ** 2 + (y - 23.5) ** 2 <= 22 ** 2:
                ring.px[y][x] = cv.px[y][x]
    ring.fix_cells()
    return ring


# -- scene pictures ----------------------------------------------------------------------------------
def olin_window():
    """7: Olin wakes and sees the dark tower through his window."""
    cv = comic(96, 64, T, "brown")
    cv.rect(40, 6, 89, 50, "night")
    cv.stars(40, 6, 89, 30, "white", 12, seed=7, on="night")
    cv.rect(64, 18, 71, 44, "white")
    cv.rect(64, 26, 71, 31, "red")
    cv.rect(63, 12, 72, 17, "dgrey")
    cv.rect(40, 44, 89, 50, "dgrey")
    cv.rect(64, 6, 65, 50, "brown")
    cv.rect(40, 27, 89, 28, "brown")
    cv.frame(38, 4, 91, 52, "black", 2)
    figure(cv, 22, 63, "olin", s=1.4, arm="up", face="right")
    cv.rect(8, 6, 18, 14, "lgrey")
    return finish(cv)


def tib_dark_lamp():
    """8: Tib in the lamp room beside the cold lamp."""
    cv = comic(96, 80, T, "night")
    cv.rect(0, 60, 95, 79, "dgrey")
    for x in range(0, 96, 16):
        cv.vline(x, 4, 60, "black")
    cv.rect(44, 22, 79, 56, "grey")
    cv.ellipse(61, 38, 12, 15, "lgrey")
    cv.ellipse(61, 40, 4, 6, "dgrey")
    cv.rect(50, 56, 72, 62, "black")
    figure(cv, 22, 78, "tib", s=1.4, arm="out", face="right")
    return finish(cv)


def dead_end():
    """9: the tower dark all night, a ship's light lost in the fog."""
    cv = comic(112, 64, T, "grey")
    sky_bands(cv, 0, 0, 111, 40, ["dgrey", "grey", "grey", "lgrey"])
    waves(cv, 0, 41, 111, 63, "blue", "grey", seed=9)
    cv.rect(84, 12, 91, 40, "dgrey")
    cv.rect(82, 8, 93, 12, "black")
    ship(cv, 30, 44, 0.6, hull="dgrey", sail="lgrey", flag="dgrey")
    cv.rect(8, 4, 46, 11, "lgrey")
    cv.text(10, 5, "HOOO...", "dgrey")
    return finish(cv)


def _great_lamp(cv, burning):
    cv.rect(0, 0, cv.w - 1, cv.h - 1, "night")
    for x in range(0, cv.w, 16):
        cv.vline(x, 0, cv.h - 1, "dgrey")
    cv.rect(16, 40, 79, 71, "grey")
    cv.rect(24, 44, 71, 52, "lgrey")
    cv.rect(32, 56, 63, 71, "dgrey")
    if burning == "bright":
        cv.ellipse(48, 22, 11, 16, "orange")
        cv.ellipse(48, 26, 6, 10, "yellow")
        cv.ellipse(48, 30, 3, 5, "white")
        beam(cv, 36, 22, 0, 14, "yellow")
        beam(cv, 60, 22, 95, 14, "yellow")
    else:
        cv.ellipse(48, 34, 3, 4, "orange")
        cv.rect(47, 24, 48, 30, "grey")
        cv.rect(50, 18, 51, 24, "grey")


def great_lamp():
    """10: the great lamp blazing."""
    cv = comic(96, 72, T, "night")
    _great_lamp(cv, "bright")
    return finish(cv)


def great_lamp_dying():
    """14: over 10, its top part: the flame drinks the last drops and dies."""
    cv = comic(96, 72, T, "night")
    _great_lamp(cv, "dying")
    finish(cv)
    return cv.crop(0, 0, 96, 40)


def olin_lantern():
    """11: Olin holds his storm lantern up at the foot of the stair."""
    cv = comic(96, 56, T, "dgrey")
    for y in range(6, 56, 10):
        cv.polygon([(50 + y, y), (96, y), (96, y + 4), (50 + y, y + 4)], "grey")
    cv.ellipse(30, 20, 22, 18, "grey")
    figure(cv, 28, 55, "olin", s=1.2, arm="up", face="right")
    cv.rect(36, 2, 41, 8, "yellow")
    cv.frame(35, 1, 42, 9, "black")
    return finish(cv)


def olin_sees_pip():
    """24: the beam sweeps the harbour; Olin on the path, Pip waving on the quay below."""
    cv = comic(96, 56, T, "night")
    waves(cv, 0, 30, 95, 55, "blue", "mblue", seed=24)
    beam(cv, 95, 4, 0, 8, "yellow", y_dir=8)
    cv.rect(40, 40, 95, 46, "brown")
    cv.rect(40, 46, 95, 55, "dgrey")
    figure(cv, 78, 45, "olin", s=1.0, arm="out", face="left")
    figure(cv, 50, 45, "pip", s=0.7, arm="up", face="right")
    rowboat(cv, 20, 44, 1.2)
    return finish(cv)


def ship_at_anchor():
    """12: beyond the Teeth the ship drops anchor and lowers a rowboat."""
    cv = comic(112, 64, T, "night")
    cv.stars(0, 0, 111, 30, "white", 14, seed=12, on="night")
    waves(cv, 0, 40, 111, 63, "blue", "mblue", seed=12)
    beam(cv, 0, 14, 111, 10, "grey", y_dir=10)
    ship(cv, 60, 44, 1.0, lit="yellow")
    rowboat(cv, 92, 52, 1.0)
    for x, h in ((10, 8), (20, 12), (30, 6)):
        cv.polygon([(x - 5, 63), (x, 63 - h - 6), (x + 5, 63)], "black")
    return finish(cv)


def signal_lamp(open_):
    cv = comic(96, 72, T, "night")
    cv.stars(0, 0, 95, 40, "white", 10, seed=15, on="night")
    cv.rect(0, 56, 95, 71, "lgrey")
    for x in range(2, 96, 8):
        cv.vline(x, 48, 56, "black")
    cv.hline(0, 95, 48, "black")
    figure(cv, 70, 62, "marra", s=1.3, arm="out", face="left")
    cv.rect(36, 20, 55, 38, "dgrey")
    cv.rect(44, 38, 47, 48, "black")
    if open_:
        cv.rect(38, 22, 53, 36, "yellow")
        beam(cv, 38, 29, 0, 14, "yellow")
    else:
        for y in range(22, 37, 3):
            cv.hline(38, 53, y, "black")
    return finish(cv)


def marra_signal_closed():
    """15: Marra on the gallery beside the shuttered signal lamp."""
    return signal_lamp(False)


def marra_signal_open():
    """16: over 15: the shutter open, the light going out to sea."""
    return signal_lamp(True).crop(0, 0, 96, 40)


def _big(bg="night"):
    return comic(160, 96, T, bg)


def tib_hears_ship():
    """19: in the lamp room Tib turns as Marra calls from the gallery door."""
    cv = _big("night")
    for x in range(0, 160, 20):
        cv.vline(x, 0, 70, "dgrey")
    cv.rect(0, 70, 159, 95, "dgrey")
    cv.rect(104, 20, 143, 68, "grey")
    cv.ellipse(124, 42, 14, 18, "lgrey")
    cv.rect(8, 14, 39, 70, "black")
    cv.stars(10, 16, 37, 60, "white", 6, seed=19, on="black")
    figure(cv, 28, 92, "marra", s=1.6, arm="out", face="right")
    figure(cv, 80, 92, "tib", s=1.6, face="left")
    cv.rect(40, 8, 87, 18, "white")
    cv.text(44, 10, "A SHIP!", "black")
    return finish(cv)


def cliff_path():
    """20: the night outside the cottage. Olin calls from the lit doorway, Wren stands by the spare oil
    can, and the path climbs the cliff to the tower's locked door: the place of every page of Wren and
    Olin until the stair is lit."""
    cv = _big("night")
    cv.stars(0, 0, 159, 40, "white", 18, seed=20, on="night")
    # the cliff and the path up it
    cv.polygon([(0, 95), (0, 70), (60, 64), (112, 46), (159, 40), (159, 95)], "dgrey")
    cv.polygon([(44, 95), (58, 95), (88, 70), (120, 54), (136, 46), (128, 46), (112, 52), (80, 68)], "lgrey")
    # the foot of the tower and its door
    for i, y in enumerate(range(0, 48, 8)):
        cv.rect(112, y, 159, y + 7, "white" if i % 2 == 0 else "red")
    cv.rect(126, 22, 141, 46, "brown")
    cv.frame(126, 22, 141, 46, "black")
    cv.rect(137, 34, 138, 37, "black")
    # the cottage and its lit doorway with Olin in it
    cv.rect(0, 36, 47, 95, "lgrey")
    cv.polygon([(0, 36), (0, 22), (30, 22), (54, 36)], "red")
    cv.rect(12, 52, 35, 95, "yellow")
    figure(cv, 24, 94, "olin", s=1.2, arm="out", face="right")
    # Wren on the doorstep beside the oil can
    figure(cv, 64, 94, "wren", s=1.2, face="left")
    cv.rect(74, 80, 83, 94, "red")
    cv.rect(76, 76, 81, 80, "dgrey")
    cv.hline(77, 82, 75, "black")
    return finish(cv)


def ship_on_rocks():
    """21: nobody hears the warning: the ship sails into the Teeth."""
    cv = _big("night")
    sky_bands(cv, 0, 0, 159, 50, ["night", "dgrey", "grey"])
    waves(cv, 0, 51, 159, 95, "blue", "white", seed=21, step=4)
    ship(cv, 70, 70, 1.6, hull="brown", sail="lgrey", flag="red")
    for x, h in ((100, 22), (118, 30), (136, 18), (20, 14)):
        cv.polygon([(x - 10, 95), (x, 95 - h), (x + 10, 95)], "black")
    for x in range(6, 160, 14):
        cv.line(x, 2, x - 8, 40, "lgrey")
    return finish(cv)


def sooty_lamp():
    """22: the long wick smokes; soot blackens the clean lens."""
    cv = _big("night")
    cv.rect(0, 70, 159, 95, "dgrey")
    cv.rect(48, 20, 111, 70, "dgrey")
    cv.ellipse(80, 44, 22, 24, "black")
    r = Rand(22)
    for _ in range(14):
        x, y = r.int(10, 150), r.int(2, 60)
        cv.ellipse(x, y, r.int(6, 14), r.int(4, 8), "dgrey")
    cv.ellipse(80, 50, 4, 8, "orange")
    figure(cv, 130, 92, "tib", s=1.5, arm="up", face="left")
    return finish(cv)


def unused_place():
    """23: no page of chapter 0's built-in tables shows picture 23, but the bank numbers its pictures
    in order, so its place holds one blank cell."""
    return Canvas(8, 8, T)


def pictures():
    """The picture bank in order, each with its name: portraits 1-6, then pictures 7-24."""
    names = ["wren", "olin", "tib", "marra", "pip", "sela",
             "olin_window", "tib_dark_lamp", "dead_end", "great_lamp", "olin_lantern", "ship_at_anchor",
             "cottage_lit", "great_lamp_dying", "marra_signal_closed", "marra_signal_open",
             "tower_signal_dark", "tower_signal_lit", "tib_hears_ship", "cliff_path", "ship_on_rocks",
             "sooty_lamp", "unused_place", "olin_sees_pip"]
    return list(zip(names, portraits() + [
        olin_window(), tib_dark_lamp(), dead_end(), great_lamp(), olin_lantern(), ship_at_anchor(),
        cottage_lit(), great_lamp_dying(), marra_signal_closed(), marra_signal_open(),
        tower_signal(False), tower_signal(True), tib_hears_ship(), cliff_path(), ship_on_rocks(),
        sooty_lamp(), unused_place(), olin_sees_pip(),
    ]))


# Screens to look at while drawing: (picture, x, y) over the frame and panel, as the scenes place them.
SCREENS = {
    "s01": [(1, 6, 144), (20, 16, 16)],
    "s14": [(2, 6, 144), (7, 88, 56)],
    "s18": [(2, 6, 144), (11, 112, 80)],
    "s19": [(2, 6, 144), (24, 112, 80)],
    "s22": [(3, 6, 144), (8, 152, 24)],
    "s23": [(3, 6, 144), (19, 16, 16)],
    "s28": [(3, 6, 144), (22, 16, 16)],
    "s30": [(4, 6, 144), (6, 128, 32)],
    "s35": [(4, 6, 144), (15, 144, 16)],
    "s37": [(4, 6, 144), (15, 144, 16), (16, 144, 16)],
    "s38": [(4, 6, 144), (17, 232, 64), (18, 232, 64)],
    "s36": [(4, 6, 144), (21, 16, 16)],
    "s02": [(1, 6, 144), (9, 48, 50)],
    "s29": [(3, 6, 144), (10, 112, 56)],
    "s08": [(1, 6, 144), (10, 112, 56), (14, 112, 56)],
    "s10": [(1, 6, 144), (12, 176, 16)],
    "set53": [(5, 6, 144), (13, 280, 88), (11, 112, 80)],
}
