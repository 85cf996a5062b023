"""Writes the two key scripts that play the demo comic from the title through every chapter to the
ending. Each step moves the pointer to a hotspot with the cursor keys and presses Enter there.

demo/walkthrough.keys takes the shortest good road: every chapter played as a reader would, each
closing page confirmed with its invitation to go on.

demo/tour.keys shows every page at least once: beside the walkthrough's road it shows every choice of
every choice page, and before each choice that leads into a dead end it saves the game, takes that
choice, plays the dead end's pages and restores the game again.

    /usr/bin/python3 demo/art/walkthrough.py
"""
import os

from episodes import EPILOGUE, EPISODES

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)

# A cell inside each control hotspot (row, column): the pointer's hot point is (8c + 3, 8r + 5). The
# choice is confirmed from the corner of the text area, where the pointer hides no text.
CELLS = {"prev-choice": (19, 9), "next-choice": (22, 9), "prev": (19, 7), "next": (22, 7),
         "go": (20, 3), "confirm": (23, 37)}
SLOT = "1"  # the tour saves before every dead end into this slot, and restores from it


def cell_in(rect):
    x1, y1, x2, y2 = rect
    cols = [c for c in range(1, 39) if x1 <= 8 * c + 3 <= x2]
    rows = [r for r in range(1, 24) if y1 <= 8 * r + 5 <= y2]
    return rows[len(rows) // 2], cols[len(cols) // 2]


class Script:
    def __init__(self):
        self.lines, self.row, self.col = [], 1, 1

    def comment(self, text):
        self.lines.append(f"# {text}")

    def press(self, where, note=""):
        r, c = CELLS[where] if isinstance(where, str) else where
        keys = []
        while (r, c) != (self.row, self.col):
            dv = (r > self.row) - (r < self.row)
            dh = (c > self.col) - (c < self.col)
            keys.append({(-1, -1): "Home", (-1, 1): "PgUp", (1, -1): "End", (1, 1): "PgDn",
                         (-1, 0): "Up", (1, 0): "Down", (0, -1): "Left", (0, 1): "Right"}[(dv, dh)])
            self.row += dv
            self.col += dh
        keys.append("Enter")
        self.lines.append(" ".join(keys) + (f"  # {note}" if note else ""))

    def keys(self, text):
        self.lines.append(text)

    def steps(self, steps):
        for step in steps:
            if step[0] == "save":
                self.keys(f"s {SLOT} Space  # save in slot {SLOT}: {step[1]}")
            elif step[0] == "load":
                self.keys(f"c {SLOT} Space  # restore slot {SLOT}: {step[1]}")
            elif step[0] == "#":
                self.comment(step[1])
            else:
                self.press(*step)


COTTAGE, TOWER = cell_in((280, 92, 304, 123)), cell_in((232, 43, 278, 108))

# Chapter 0's road, in parts that the two scripts put together.
WREN_AND_OLIN_WAKE = [
    (COTTAGE, "Wren and Olin"), ("go", "Wren can't sleep"), ("go", "she waits for Olin"),
    ("next", "Olin"), ("go", "the tower is dark"), ("go", "he waits for Wren"),
    ("prev", "Wren"), ("go", "what should Wren do?"),
]
TAKE_THE_OIL = [
    ("confirm", "take the oil"), ("go", "the oil can"), ("go", "the door is locked"),
    ("go", "she waits for the key"),
    ("next", "Olin"), ("go", "boots and key"), ("go", "he unlocks the door"),
]
WREN_FIRST_UP_THE_STAIR = [
    ("prev", "Wren, before Olin lights the stair: she takes the oil can up"), ("go", "into the stairwell"),
    ("go", "too dark to climb"),
    ("next", "Olin"), ("go", "the storm lantern"), ("go", "he waits at the stair"),
    ("prev", "Wren"), ("go", "up the steps"),
]
TOWER_UNTIL_THE_LENS = [
    (TOWER, "Tib and Marra"), ("go", "the cold lamp"), ("go", "Tib waits for news"),
    ("next", "Marra"), ("go", "a ship in the spyglass"), ("go", "she waits for the lens"),
    ("prev", "Tib"), ("go", "what first?"),
]
CLEAN_THE_LENS = [
    ("confirm", "clean the lens"), ("go", "the lens gleams"), ("go", "Tib waits for the clockwork"),
    ("next", "Marra"), ("go", "the winding crank"), ("go", "the lens turns"), ("go", "the signal lamp"),
    ("go", "how to warn the ship?"),
]
FLASH_THE_LAMP = [
    ("confirm", "flash the signal lamp"), ("go", "long, short, long"),
    ("go", "the ship answers"), ("go", "Marra waits for the wick"),
    ("prev", "Tib"), ("go", "the lens turns"), ("go", "how to set the wick?"),
]
TRIM_THE_WICK = [
    ("confirm", "trim it short"),
    ("next", "Marra"), ("go", "she lights the taper"),
    ("prev", "Tib"), ("go", "the great lamp blazes"),
]
THE_LAMP_BURNS = [
    ("prev", "Olin"), ("prev", "Wren"), ("go", "the lamp burns: Wren has the oil"), ("go", "she waits"),
    ("next", "Olin"), ("go", "Pip on the quay"), ("go", "he waits"),
    ("prev", "Wren"), ("go", "the tank filled"), ("go", "the ship at anchor"), ("go", "row out to them!"),
    ("go", "she waits for Olin"),
    ("next", "Olin"), ("next", "Pip"), ("go", "into his boat"), ("go", "past the Teeth"), ("go", "he waits"),
    ("prev", "Olin"), ("go", "down to the quay"), ("go", "he waits for the boats"),
    ("prev", "Wren"), ("go", "keep the light steady?"),
]
STAY_BY_THE_LAMP = [
    ("confirm", "stay by the lamp"),
    ("next", "Olin"), ("next", "Pip"), ("go", "into the harbour"),
    ("prev", "Olin"), ("go", "Captain Sela ashore: the chapter ends"),
]


def chapter0_walkthrough(s):
    s.comment("Chapter 0, The Dark Lighthouse: the cottage starts Wren and Olin, the tower Tib and Marra")
    s.steps(WREN_AND_OLIN_WAKE + TAKE_THE_OIL + WREN_FIRST_UP_THE_STAIR + [("go", "she waits for the lamp")]
            + TOWER_UNTIL_THE_LENS + CLEAN_THE_LENS + FLASH_THE_LAMP + TRIM_THE_WICK + THE_LAMP_BURNS
            + STAY_BY_THE_LAMP)


def chapter0_tour(s):
    s.comment("Chapter 0, The Dark Lighthouse. The tower first: Tib and Marra light the great lamp, with a")
    s.comment("look into each of their dead ends on the way")
    s.steps(TOWER_UNTIL_THE_LENS + [
        ("save", "before Tib's choice"),
        ("next-choice", "the other choice: wake the town"), ("prev-choice", "back to the first"),
        ("next-choice", "wake the town"), ("confirm", "every thread goes to its dead end"),
        ("go", "Tib: the tower stays dark"),
        ("next", "Marra"), ("go", "her dead end"), ("prev", "Tib"), ("prev", "Olin"), ("go", "his dead end"),
        ("prev", "Wren"), ("go", "hers"),
        ("load", "back to Tib's choice"),
        ("go", "what first? again"),
    ] + CLEAN_THE_LENS + [
        ("save", "before Marra's choice"),
        ("next-choice", "shout through the trumpet"), ("next-choice", "ring the fog bell"),
        ("confirm", "the bell"), ("go", "nobody hears: the ship sails into the Teeth"),
        ("load", "back to Marra's choice"),
        ("go", "how to warn the ship? again"),
    ] + FLASH_THE_LAMP + [
        ("save", "before the wick"),
        ("next-choice", "pull the wick out long"), ("confirm", "the long wick"), ("go", "soot on the lens"),
        ("load", "back to the wick"),
        ("go", "how to set the wick? again"),
    ] + TRIM_THE_WICK)
    s.comment("Then the cottage: Wren and Olin, with Wren's other choices looked at and her two dead ends")
    s.steps(WREN_AND_OLIN_WAKE + [
        ("next-choice", "the other choice: wait for the keepers"), ("prev-choice", "back to the first"),
    ] + TAKE_THE_OIL + [
        ("save", "before Olin lights the stair"),
        ("#", "Olin lights the stair before Wren has fetched the oil can through the door: the lamp will die"),
        ("go", "Olin lights the storm lantern"),
        ("prev", "Wren: the lantern has called her up"), ("go", "up the steps, without the oil"),
        ("go", "the great lamp burns"), ("go", "it drinks the last drops and dies"),
        ("load", "back to before the stair"),
    ] + WREN_FIRST_UP_THE_STAIR + THE_LAMP_BURNS[2:] + [
        ("save", "before Wren's last choice"),
        ("next-choice", "run down to the harbour"), ("confirm", "Wren runs down"), ("go", "the boats lose their way"),
        ("load", "back to Wren's last choice"),
        ("go", "keep the light steady? again"),
    ] + STAY_BY_THE_LAMP)


def episode(s, n, ep, tour):
    note = ", the choice's other answer taken first, to see the setback" if tour else ""
    s.comment(f"Chapter {n}, {ep['title']}: {ep['hero']} and {ep['helper']}{note}")
    start = cell_in(ep["hotspot"])
    first_choice = [("confirm", "the right choice, but too early: it fails")]
    if tour:
        first_choice = [("next-choice", "the other choice"), ("confirm", "the wrong choice")]
    s.steps([
        (start, f"{ep['hero']} and {ep['helper']}"), ("go", "the opening"), ("go", "waits for the helper"),
        ("next", ep["helper"]), ("go", "the helper's first page"), ("go", "waits for the hero"),
        ("prev", ep["hero"]), ("go", "the second page"), ("go", "the choice"),
    ] + first_choice + [
        ("go", "the setback: back to the choice"),
        ("next", ep["helper"]), ("go", "the helper does their part"), ("go", "waits"),
        ("prev", ep["hero"]), ("go", "the choice again"), ("confirm", "now it passes"),
        ("go", "the outcome"), ("go", "waits for the helper"),
        ("next", ep["helper"]), ("go", "the helper's last page"),
        ("prev", ep["hero"]), ("go", "the closing page, kept until its invitation is picked"),
        ("confirm", "on to the next chapter"),
    ])


def script(tour):
    s = Script()
    if tour:
        s.comment("Every page of the demo comic, from the title to the ending. Made by art/walkthrough.py.")
    else:
        s.comment("The demo comic from the title to the ending. Made by art/walkthrough.py.")
    s.keys("Space  # leave the title")
    (chapter0_tour if tour else chapter0_walkthrough)(s)
    for n, ep in EPISODES.items():
        episode(s, n, ep, tour)
    s.comment(f"Chapter {EPILOGUE}, the epilogue: its opening is the last page, and the next Enter shows the ending")
    s.press("go", "off the title card; the ending, wherever the pointer is")
    s.keys("Esc  # leave the ending")
    return "\n".join(s.lines) + "\n"


def main():
    open(os.path.join(GAME, "walkthrough.keys"), "w").write(script(tour=False))
    open(os.path.join(GAME, "tour.keys"), "w").write(script(tour=True))


if __name__ == "__main__":
    main()
