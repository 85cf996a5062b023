"""Turns the chapter tunes (demo/music/chapterN.tune) into the kit's score notation
(demo/chapterN/music.txt).

A tune file has "eighth N" (timer ticks per eighth note), "transpose N" (semitones) and then notes:
a pitch with its octave (c1, f#2, bb1; c0 is the speaker's lowest note, about 151 Hz) or "r" for a
rest, ":" and a length in eighths. "|" marks bars; a line that begins with "#" is a comment. Every note is played one
tick shorter than written and followed by a one-tick rest, so that repeated notes stay apart.

    /usr/bin/python3 demo/art/compose.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.dirname(HERE)
TEMPO = 10  # with tempo 10 a note of length L lasts 1 + L / 4 ticks when L is a multiple of 4
TICK_S = 65536 / 1193182
SEMI = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
NAMES = ["c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b", "c'", "c#'", "d'"]


def pitch(tok):
    m = re.fullmatch(r"([a-g])(#|b)?(\d)", tok)
    if not m:
        raise ValueError(f"bad pitch {tok}")
    s = SEMI[m.group(1)] + (1 if m.group(2) == "#" else -1 if m.group(2) == "b" else 0)
    return 12 * int(m.group(3)) + s


def compile_tune(path):
    eighth, transpose, notes = 4, 0, []
    for line in open(path):
        line = "" if line.lstrip().startswith("#") else line.strip()
        if not line:
            continue
        word = line.split()
        if word[0] == "eighth":
            eighth = int(word[1])
        elif word[0] == "transpose":
            transpose = int(word[1])
        else:
            for tok in word:
                if tok == "|":
                    continue
                p, d = tok.split(":")
                notes.append((None if p == "r" else pitch(p) + transpose, int(d) * eighth))
    out, length, octave, ticks = [f"tempo {TEMPO}"], None, None, 0

    def set_length(l):
        nonlocal length
        assert 0 <= l <= 127, l
        if l != length:
            out.append(f"length {l}")
            length = l

    for p, d in notes:
        ticks += d
        if p is None:
            set_length(4 * (d - 1))
            out.append("r")
            continue
        assert 0 <= p <= 62, p
        if octave is None or not (12 * octave <= p <= 12 * octave + 14):
            octave = min(p // 12, 4)
            out.append(f"octave {octave}")
        tone = d - 1
        while tone > 0:  # a note longer than one event can hold is played as two, without a gap
            part = min(tone, 32)
            set_length(4 * (part - 1))
            out.append(NAMES[p - 12 * octave])
            tone -= part
        set_length(0)
        out.append("r")
    out.append("loop")
    return out, ticks


def main():
    for name in sorted(os.listdir(os.path.join(GAME, "music"))):
        if not name.endswith(".tune"):
            continue
        chapter = name[len("chapter"):-len(".tune")]
        events, ticks = compile_tune(os.path.join(GAME, "music", name))
        title = open(os.path.join(GAME, "music", name)).readline().lstrip("# ").strip()
        lines = [f"# {title}", f"# Made from music/{name} by art/compose.py: {ticks} ticks, about {ticks * TICK_S:.1f} s a loop."]
        row = []
        for e in events:
            row.append(e)
            if e == "r" and len(" ".join(row)) > 80:
                lines.append(" ".join(row))
                row = []
        lines.append(" ".join(row))
        open(os.path.join(GAME, f"chapter{chapter}", "music.txt"), "w").write("\n".join(lines) + "\n")
        print(f"chapter {chapter}: {ticks} ticks, {ticks * TICK_S:.1f} s")


if __name__ == "__main__":
    main()
