"""Writes the demo comic's PNG sources into game/ and previews of the screen into a preview folder.

    /usr/bin/python3 game/art/build_art.py [PREVIEW_DIR] [chapter ...]
"""
import importlib
import os
import sys

from pixlib import screen_preview

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)
BANK_LIMIT = 26000 - 256  # the picture bank buffer, after its offset table


def build_chapter(n, preview):
    mod = importlib.import_module(f"chapter{n}")
    out = os.path.join(GAME, f"chapter{n}")
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    fr, pn = mod.frame(), mod.the_panel()
    fr.save_png(os.path.join(out, "frame.png"))
    pn.save_png(os.path.join(out, "panel.png"))
    pics = mod.pictures()
    total = 0
    for i, p in enumerate(pics, start=1):
        p.save_png(os.path.join(out, "pictures", f"{i:02d}.png"))
        total += p.encoded_size()
    print(f"chapter {n}: {len(pics)} pictures, about {total} of {BANK_LIMIT} bank bytes; "
          f"frame+panel about {fr.encoded_size() + pn.encoded_size()}")
    if total > BANK_LIMIT:
        print(f"  chapter {n}: the picture bank is too big")
    if preview:
        screen_preview([(fr, 0, 0), (pn, 0, 144)], mod.T, os.path.join(preview, f"ch{n}_frame.png"))
        for num, (x, y) in sorted(getattr(mod, "SHOW", {}).items()):
            layers = [(fr, 0, 0), (pn, 0, 144)]
            for k, px, py in (num if isinstance(num, tuple) else ((num, x, y),)):
                pass
            layers.append((pics[num - 1], x, y))
            screen_preview(layers, mod.T, os.path.join(preview, f"ch{n}_p{num:02d}.png"))
        for seq_name, seq in getattr(mod, "SCREENS", {}).items():
            layers = [(fr, 0, 0), (pn, 0, 144)] + [(pics[k - 1], x, y) for k, x, y in seq]
            screen_preview(layers, mod.T, os.path.join(preview, f"ch{n}_{seq_name}.png"))


if __name__ == "__main__":
    args = sys.argv[1:]
    preview = args.pop(0) if args and not args[0].isdigit() else None
    chapters = [int(a) for a in args] or [0, 1, 2, 3, 4, 6, 7, 8, 9]
    for n in chapters:
        build_chapter(n, preview)
