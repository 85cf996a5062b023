"""Writes demo/art/colours-first.txt and colours-second.txt: the RGB value of each source colour
as the pictures' PNGs hold it, for the kit's --colours option."""
import os

from palette import display_rgb

HERE = os.path.dirname(os.path.abspath(__file__))
for t, name in ((0, "first"), (1, "second")):
    lines = [f"# Source colours of the {name} dithering table as the PNGs of demo/ show them."]
    lines += [f"{s}: {' '.join(map(str, display_rgb(t, s)))}" for s in range(16)]
    open(os.path.join(HERE, f"colours-{name}.txt"), "w").write("\n".join(lines) + "\n")
