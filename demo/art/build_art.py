"""Writes the demo comic's PNG sources into demo/ and previews of the screen into a preview folder.

    /usr/bin/python3 demo/art/build_art.py [PREVIEW_DIR] [chapter ...]
"""
import os
import sys

import chapter0
import episode_art
from episodes import CHOICE, EPILOGUE, EPISODES, HERO_PORTRAIT, OUTCOME, picture_names
from palette import table_for_chapter
from pixlib import screen_preview

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)
BANK_LIMIT = 26000 - 256  # the picture bank buffer, after its offset table


def chapter_parts(n):
    """The frame, the panel, the pictures with their names in bank order, and the screens to preview."""
    if n == 0:
        return chapter0.frame(), chapter0.the_panel(), chapter0.pictures(), chapter0.SCREENS
    if n == EPILOGUE:
        fr, pn, pics = episode_art.epilogue_art()
        return fr, pn, list(zip(["blank"], pics)), {}
    ep = EPISODES[n]
    fr, pn, pics = episode_art.chapter_art(n, ep)
    names = picture_names(ep)
    pics = [(names[k], p) for k, p in enumerate(pics, start=1)]
    screens = {}
    for num, (x, y) in ep["places"].items():
        screens[f"p{num:02d}"] = [(HERO_PORTRAIT, 6, 144), (num, x, y)]
    cx, cy = ep["places"][CHOICE]
    screens["set50"] = [(2, 6, 144), (CHOICE, cx, cy), (OUTCOME, cx, cy)]
    return fr, pn, pics, screens


def build_chapter(n, preview):
    fr, pn, pics, screens = chapter_parts(n)
    t = table_for_chapter(n)
    out = os.path.join(GAME, f"chapter{n}")
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    fr.save_png(os.path.join(out, "frame.png"))
    pn.save_png(os.path.join(out, "panel.png"))
    total = 0
    for i, (name, p) in enumerate(pics, start=1):
        p.save_png(os.path.join(out, "pictures", f"{i:02d}-{name}.png"))
        total += p.encoded_size()
    print(f"chapter {n}: {len(pics)} pictures, about {total} of {BANK_LIMIT} bank bytes; "
          f"frame+panel about {fr.encoded_size() + pn.encoded_size()}")
    if total > BANK_LIMIT:
        sys.exit(f"chapter {n}: the picture bank is too big")
    if preview:
        screen_preview([(fr, 0, 0), (pn, 0, 144)], t, os.path.join(preview, f"ch{n}_frame.png"))
        for name, seq in screens.items():
            layers = [(fr, 0, 0), (pn, 0, 144)] + [(pics[k - 1][1], x, y) for k, x, y in seq]
            screen_preview(layers, t, os.path.join(preview, f"ch{n}_{name}.png"))




def build_title_and_ending(preview):
    import title_art
    t, e = title_art.title(), title_art.ending()
    t.save_png(os.path.join(GAME, "title.png"))
    e.save_png(os.path.join(GAME, "ending.png"))
    print(f"title about {t.encoded_size()} bytes, ending about {e.encoded_size()} bytes")
    if preview:
        screen_preview([(t, 0, 0)], 1, os.path.join(preview, "title.png"))
        fr, pn = chapter_parts(EPILOGUE)[:2]
        screen_preview([(fr, 0, 0), (pn, 0, 144), (e, 8, 8)], 1, os.path.join(preview, "ending.png"))


if __name__ == "__main__":
    args = sys.argv[1:]
    preview = args.pop(0) if args and not args[0].isdigit() else None
    for n in [int(a) for a in args] or [0, 1, 2, 3, 4, 6, 7, 8, 9]:
        build_chapter(n, preview)
    if not args:
        build_title_and_ending(preview)

