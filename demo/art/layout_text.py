"""Lays out the prose of a chapter's texts as a message source for the kit.

The text area under the picture is text rows 18-23, columns 10-38: six lines of 29 characters. A
scene text that offers choices keeps to rows 18-21, and each choice, printed after it in the same
flow, takes rows 22-23 in yellow. Prose files hold "[N name]" (a text), "[N name] asks" (a text
followed by choices), "[N name] choice" and "[N name] raw" (kept as it stands, markup included)
blocks; the name, which the story refers to the message by, may be left out ("[N]").

    /usr/bin/python3 demo/art/layout_text.py PROSE OUT
"""
import sys
import textwrap

WIDTH, TOP, LEFT = 29, 18, 10
LIMITS = {"text": (TOP, 6), "asks": (TOP, 4), "choice": (22, 2), "title": (19, 4)}


def layout(kind, text, where):
    if kind == "raw":
        return text.strip("\n")
    top, rows = LIMITS[kind]
    words = " ".join(text.split())
    width = WIDTH - (2 if kind == "choice" else 0)
    lines = textwrap.wrap(words, width)
    if kind == "choice":
        lines = ["> " + lines[0]] + ["  " + l for l in lines[1:]]
    if len(lines) > rows:
        sys.exit(f"{where}: {len(lines)} lines, at most {rows} fit:\n" + "\n".join(lines))
    head = f"{{at {top},{LEFT}}}" + ("{colour 14}" if kind == "choice" else "")
    return head + "\n".join(lines)


def main(src, out):
    blocks, cur = [], None
    for n, line in enumerate(open(src, encoding="utf-8"), start=1):
        line = line.rstrip("\n")
        if line.startswith("#"):
            continue
        if line.startswith("["):
            head, _, kind = line[1:].partition("]")
            num, _, name = head.partition(" ")
            cur = [f"{int(num)} {name}".strip(), kind.strip() or "text", [], f"{src}:{n}"]
            blocks.append(cur)
        elif cur is not None:
            cur[2].append(line)
    text = ["# Made from " + src.split("/")[-1] + " by art/layout_text.py; the text area is rows 18-23, columns 10-38."]
    size = 0
    for num, kind, lines, where in blocks:
        body = layout(kind, "\n".join(lines), where)
        text.append(f"[{num}]")
        text.append(body)
        size += len(body) + 1
    if size > 8192:
        sys.exit(f"{src}: about {size} bytes of messages, more than the 8192 the game loads")
    open(out, "w", encoding="utf-8").write("\n".join(text) + "\n")
    print(f"{out}: {len(blocks)} messages, about {size} bytes")


if __name__ == "__main__":
    main(*sys.argv[1:])
