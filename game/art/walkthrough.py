"""Writes game/walkthrough.keys: the key script that plays the demo comic from the title through
every chapter to the ending. Each step moves the pointer to a hotspot with the cursor keys and
presses Enter there.

    /usr/bin/python3 game/art/walkthrough.py
"""
import os

from episodes import EPISODES

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)

# A cell inside each control hotspot (row, column): the pointer's hot point is (8c + 3, 8r + 5).
CELLS = {"prev-choice": (19, 9), "next-choice": (22, 9), "prev": (19, 7), "next": (22, 7),
         "go": (20, 3), "confirm": (20, 20)}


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


def chapter0(s):
    s.comment("Chapter 0, The Dark Lighthouse: the cottage starts Wren and Olin, the tower Tib and Marra")
    cottage, tower = cell_in((280, 92, 304, 123)), cell_in((232, 43, 278, 108))
    steps = [
        (cottage, "Wren and Olin"), ("go", "Wren can't sleep"), ("go", "she waits for Olin"),
        ("next", "Olin"), ("go", "the tower is dark"), ("go", "he waits for Wren"),
        ("prev", "Wren"), ("go", "what should Wren do?"), ("confirm", "take the oil"),
        ("go", "the cliff path"), ("go", "the door is locked"), ("go", "she waits for the key"),
        ("next", "Olin"), ("go", "boots and key"), ("go", "he unlocks the door"),
        ("prev", "Wren, before Olin lights the stair: she takes the oil can up"), ("go", "into the stairwell"),
        ("go", "too dark to climb"),
        ("next", "Olin"), ("go", "the storm lantern"), ("go", "he waits at the stair"),
        ("prev", "Wren"), ("go", "up the steps"), ("go", "she waits for the lamp"),
        (tower, "Tib and Marra"), ("go", "the cold lamp"), ("go", "Tib waits for news"),
        ("next", "Marra"), ("go", "a ship in the spyglass"), ("go", "she waits for the lens"),
        ("prev", "Tib"), ("go", "what first?"), ("confirm", "clean the lens"), ("go", "the lens gleams"),
        ("go", "Tib waits for the clockwork"),
        ("next", "Marra"), ("go", "the winding crank"), ("go", "the lens turns"), ("go", "the signal lamp"),
        ("go", "how to warn the ship?"), ("confirm", "flash the signal lamp"), ("go", "long, short, long"),
        ("go", "the ship answers"), ("go", "Marra waits for the wick"),
        ("prev", "Tib"), ("go", "the lens turns"), ("go", "how to set the wick?"), ("confirm", "trim it short"),
        ("next", "Marra"), ("go", "she lights the taper"),
        ("prev", "Tib"), ("go", "the great lamp blazes"),
        ("prev", "Olin"), ("prev", "Wren"), ("go", "the lamp burns: Wren has the oil"), ("go", "she waits"),
        ("next", "Olin"), ("go", "Pip on the quay"), ("go", "he waits"),
        ("prev", "Wren"), ("go", "the tank filled"), ("go", "the ship at anchor"), ("go", "row out to them!"),
        ("go", "she waits for Olin"),
        ("next", "Olin"), ("next", "Pip"), ("go", "into his boat"), ("go", "past the Teeth"), ("go", "he waits"),
        ("prev", "Olin"), ("go", "down to the quay"), ("go", "he waits for the boats"),
        ("prev", "Wren"), ("go", "keep the light steady?"), ("confirm", "stay by the lamp"),
        ("next", "Olin"), ("next", "Pip"), ("go", "into the harbour"),
        ("prev", "Olin"), ("go", "Captain Sela ashore: the chapter ends"),
    ]
    for where, note in steps:
        s.press(where, note)


def episode(s, n, ep):
    s.comment(f"Chapter {n}, {ep['title']}: {ep['hero']} and {ep['helper']}")
    start = cell_in(ep["hotspot"])
    steps = [
        (start, f"{ep['hero']} and {ep['helper']}"), ("go", "the opening"), ("go", "waits for the helper"),
        ("next", ep["helper"]), ("go", "the helper's first page"), ("go", "waits for the hero"),
        ("prev", ep["hero"]), ("go", "the second page"), ("go", "the choice"),
        ("confirm", "the right choice, but too early: it fails"), ("go", "back to the choice"),
        ("next", ep["helper"]), ("go", "the helper does their part"), ("go", "waits"),
        ("prev", ep["hero"]), ("go", "the choice again"), ("confirm", "now it passes"),
        ("go", "the outcome"), ("go", "waits for the helper"),
        ("next", ep["helper"]), ("go", "the helper's last page"),
        ("prev", ep["hero"]), ("go", "the ending: the chapter is complete"),
    ]
    for where, note in steps:
        s.press(where, note)


def main():
    s = Script()
    s.comment("The demo comic from the title to the ending. Made by art/walkthrough.py.")
    s.keys("Space  # leave the title")
    chapter0(s)
    for n, ep in EPISODES.items():
        if n == 9:
            break
        episode(s, n, ep)
        if n == 3:
            s.keys("s 1 Space  # save the game in slot 1 on the way, and go on")
    s.comment("Chapter 9, Home Again: the next Enter shows the last picture and the ending")
    s.keys("Enter")
    s.keys("Esc  # leave the ending")
    open(os.path.join(GAME, "walkthrough.keys"), "w").write("\n".join(s.lines) + "\n")


if __name__ == "__main__":
    main()
