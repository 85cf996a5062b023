"""The two dithering tables of Palette.dat and the colour roles the pictures are drawn with.

Every source colour shows as a pair of EGA colours in a fine checkerboard. The first table (chapters
0, 3, 6, 8, 9) leans to the sea and the night: blues, slate and fog greys. The second (chapters 1, 2,
4, 7, the title and the ending) leans to land and dusk: greens, purples and an indigo sky. Twelve roles
sit in the same places in both, so the people look the same everywhere.
"""

EGA_RGB = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
    (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
    (255, 85, 255), (255, 255, 85), (255, 255, 255),
]

_SHARED = [
    ("black", 0, 0), ("white", 15, 15), ("lgrey", 7, 7), ("dgrey", 8, 8), ("skin", 12, 15),
    ("brown", 6, 6), ("yellow", 14, 14), ("red", 4, 4),
]

_FIRST = _SHARED + [
    ("blue", 1, 1), ("mblue", 1, 9), ("sky", 9, 11), ("cyan", 3, 3), ("orange", 12, 14),
    ("green", 2, 2), ("night", 1, 8), ("grey", 7, 8),
]

_SECOND = _SHARED + [
    ("purple", 5, 5), ("lilac", 5, 13), ("grass", 2, 10), ("green", 2, 2), ("orange", 12, 14),
    ("blue", 1, 1), ("sky", 9, 11), ("dusk", 1, 5),
]


def _table(entries):
    return {
        "pairs": [(a, b) for _, a, b in entries],
        "roles": {name: i for i, (name, _, _) in enumerate(entries)},
    }


TABLES = [_table(_FIRST), _table(_SECOND)]


# What a role of the other table becomes here, so that people and props can be shared.
FALLBACK = [
    {"purple": "red", "lilac": "sky", "grass": "green", "dusk": "night"},
    {"night": "dusk", "mblue": "blue", "cyan": "sky", "grey": "lgrey"},
]


def table_for_chapter(chapter):
    """The game's own rule: chapters 1, 2, 4 and 7 use the second table, all others the first."""
    return 1 if chapter in (1, 2, 4, 7) else 0


def display_rgb(table, source_colour):
    """The colour a source colour shows as: the mean of its two EGA colours."""
    a, b = TABLES[table]["pairs"][source_colour]
    return tuple((p + q) // 2 for p, q in zip(EGA_RGB[a], EGA_RGB[b]))


for _t in range(2):
    assert len({display_rgb(_t, s) for s in range(16)}) == 16, "every source colour must look different"
