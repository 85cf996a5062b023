"""Writes demo/palette.txt, the kit's source of Palette.dat, from the tables in palette.py."""
import os

from palette import TABLES, _FIRST, _SECOND

HERE = os.path.dirname(os.path.abspath(__file__))
out = ["# The two dithering tables of the demo comic; made by art/write_palette.py from art/palette.py.",
       "# Each source colour shows as a fine checkerboard of its two EGA colours."]
for name, note, entries in (("first-table", "chapters 0, 3, 6, 8, 9: sea and night", _FIRST),
                            ("second-table", "chapters 1, 2, 4, 7, the title and the ending: land and dusk", _SECOND)):
    out.append(f"{name}  # {note}")
    for s, (role, a, b) in enumerate(entries):
        out.append(f"  {s}: {a} {b}  # {role}")
open(os.path.join(os.path.dirname(HERE), "palette.txt"), "w").write("\n".join(out) + "\n")
