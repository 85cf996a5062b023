"""Drawing kit for the demo comic's pictures.

Pictures are drawn in source pixels (320 x 200 is the whole screen) with the colour roles of a
dithering table (palette.py). Every 8-pixel cell row of a picture can hold only two source colours, so
`Canvas.fix_cells` settles each cell row on its two strongest colours before a picture is saved; the
PNG written is then exactly what the game will show, and the kit has nothing left to choose.

Run with /usr/bin/python3 (Pillow).
"""
import math
import struct
import zlib

from palette import EGA_RGB, FALLBACK, TABLES, display_rgb


class Canvas:
    def __init__(self, w, h, table, fill="black"):
        assert w % 8 == 0 and h % 8 == 0, (w, h)
        self.w, self.h, self.table = w, h, table
        self.px = [[self.c(fill)] * w for _ in range(h)]

    # -- colours ---------------------------------------------------------------------------------
    def c(self, role):
        if isinstance(role, int):
            return role
        roles = TABLES[self.table]["roles"]
        return roles[role] if role in roles else roles[FALLBACK[self.table][role]]

    # -- primitives ------------------------------------------------------------------------------
    def put(self, x, y, role):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = self.c(role)

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, role):
        """Filled rectangle, corners inclusive."""
        v = self.c(role)
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 1)):
                row[x] = v

    def frame(self, x0, y0, x1, y1, role, t=1):
        self.rect(x0, y0, x1, y0 + t - 1, role)
        self.rect(x0, y1 - t + 1, x1, y1, role)
        self.rect(x0, y0, x0 + t - 1, y1, role)
        self.rect(x1 - t + 1, y0, x1, y1, role)

    def ellipse(self, cx, cy, rx, ry, role):
        v = self.c(role)
        for y in range(max(0, int(cy - ry - 1)), min(self.h, int(cy + ry + 2))):
            dy = (y + 0.5 - cy) / ry
            if abs(dy) > 1:
                continue
            half = rx * math.sqrt(1 - dy * dy)
            for x in range(max(0, int(cx - half - 1)), min(self.w, int(cx + half + 2))):
                if abs(x + 0.5 - cx) <= half:
                    self.px[y][x] = v

    def ring(self, cx, cy, rx, ry, role, t=1.0):
        v = self.c(role)
        for y in range(max(0, int(cy - ry - 1)), min(self.h, int(cy + ry + 2))):
            for x in range(max(0, int(cx - rx - 1)), min(self.w, int(cx + rx + 2))):
                dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
                d = math.sqrt(dx * dx + dy * dy)
                if 1 - t / min(rx, ry) <= d <= 1:
                    self.px[y][x] = v

    def polygon(self, pts, role):
        v = self.c(role)
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            n = len(pts)
            for i in range(n):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, int(math.ceil(a - 0.5))), min(self.w, int(math.floor(b - 0.5)) + 1)):
                    self.px[y][x] = v

    def line(self, x0, y0, x1, y1, role, t=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            f = i / n
            x, y = x0 + (x1 - x0) * f, y0 + (y1 - y0) * f
            if t <= 1:
                self.put(round(x), round(y), role)
            else:
                self.rect(round(x - t / 2), round(y - t / 2), round(x - t / 2) + t - 1, round(y - t / 2) + t - 1, role)

    def hline(self, x0, x1, y, role):
        self.rect(x0, y, x1, y, role)

    def vline(self, x, y0, y1, role):
        self.rect(x, y0, x, y1, role)

    def blit(self, other, x, y, transparent=None):
        t = None if transparent is None else other.c(transparent)
        for j in range(other.h):
            for i in range(other.w):
                v = other.px[j][i]
                if v != t:
                    self.put(x + i, y + j, v)

    def crop(self, x, y, w, h):
        out = Canvas(w, h, self.table)
        for j in range(h):
            out.px[j] = list(self.px[y + j][x:x + w])
        return out

    def copy(self):
        return self.crop(0, 0, self.w, self.h)

    def replace(self, old, new, box=None):
        o, n = self.c(old), self.c(new)
        x0, y0, x1, y1 = box if box else (0, 0, self.w - 1, self.h - 1)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if self.px[y][x] == o:
                    self.px[y][x] = n

    def stars(self, x0, y0, x1, y1, role, count, seed, on=None):
        """Scatter single pixels over pixels of colour `on` (any when None)."""
        rnd = Rand(seed)
        o = None if on is None else self.c(on)
        for _ in range(count):
            x, y = rnd.int(x0, x1), rnd.int(y0, y1)
            if o is None or self.px[y][x] == o:
                self.put(x, y, role)

    def text(self, x, y, s, role, scale=1, font=None, spacing=1):
        from tinyfont import GLYPHS5, GLYPHS3
        f = font or GLYPHS5
        cx = x
        for ch in s:
            g = f.get(ch.upper() if ch.upper() in f else ch)
            if g is None:
                cx += 3 * scale
                continue
            for j, row in enumerate(g):
                for i, bit in enumerate(row):
                    if bit == "#":
                        self.rect(cx + i * scale, y + j * scale, cx + (i + 1) * scale - 1, y + (j + 1) * scale - 1, role)
            cx += (len(g[0]) + spacing) * scale
        return cx

    def text_width(self, s, scale=1, font=None, spacing=1):
        from tinyfont import GLYPHS5
        f = font or GLYPHS5
        w = 0
        for ch in s:
            g = f.get(ch.upper() if ch.upper() in f else ch)
            w += ((len(g[0]) if g else 2) + spacing) * scale
        return w - spacing * scale

    # -- the two-colour rule ---------------------------------------------------------------------
    def fix_cells(self):
        """Keep the two most used colours of every 8-pixel cell row; map the others to the nearer one."""
        rgb = [display_rgb(self.table, s) for s in range(16)]
        changed = 0
        for y in range(self.h):
            row = self.px[y]
            for cx in range(0, self.w, 8):
                cell = row[cx:cx + 8]
                counts = {}
                for v in cell:
                    counts[v] = counts.get(v, 0) + 1
                if len(counts) <= 2:
                    continue
                keep = sorted(counts, key=lambda v: (-counts[v], v))[:2]
                for i, v in enumerate(cell):
                    if v not in keep:
                        row[cx + i] = min(keep, key=lambda k: dist(rgb[k], rgb[v]))
                        changed += 1
        return changed

    def cell_violations(self):
        bad = 0
        for y in range(self.h):
            for cx in range(0, self.w, 8):
                if len(set(self.px[y][cx:cx + 8])) > 2:
                    bad += 1
        return bad

    # -- output ----------------------------------------------------------------------------------
    def save_png(self, path):
        """An RGB PNG in the colours the source colours show as through this canvas's table."""
        assert self.cell_violations() == 0, path
        rgb = [display_rgb(self.table, s) for s in range(16)]
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for v in row:
                raw.extend(rgb[v])
        write_png(path, self.w, self.h, bytes(raw))

    def encoded_size(self):
        """Bytes of the picture in the game's format (3-byte head, two run-length streams, 2 between)."""
        masks, colours = [], []
        for cx in range(0, self.w, 8):
            for y in range(self.h):
                cell = self.px[y][cx:cx + 8]
                vals = sorted(set(cell))
                c0 = vals[0]
                c1 = vals[-1]
                m = 0
                for i, v in enumerate(cell):
                    if v == c1 and c1 != c0:
                        m |= 0x80 >> i
                masks.append(m)
                colours.append((c0, c1))
        return 3 + rle_len(masks) + 2 + rle_len(colours)


def rle_len(seq):
    """Length of a greedy run-length coding: repeats of 3 or more as repeat records, the rest literal."""
    n, i, total, lit = len(seq), 0, 0, 0
    while i < n:
        j = i
        while j < n and seq[j] == seq[i] and j - i < 255:
            j += 1
        run = j - i
        if run >= 3:
            if lit:
                total += 2 + lit
                lit = 0
            total += 2
        else:
            lit += run
            if lit >= 250:
                total += 2 + lit
                lit = 0
        i = j
    if lit:
        total += 2 + lit
    return total


def dist(a, b):
    return sum((p - q) ** 2 for p, q in zip(a, b))


class Rand:
    """A small deterministic generator, so the pictures come out the same on every run."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s

    def int(self, a, b):
        return a + self.next() % (b - a + 1)


def write_png(path, w, h, raw_rgb_rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw_rgb_rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def screen_preview(layers, table, path, scale=2):
    """Show source-pixel layers [(canvas, x, y), ...] as the game's 640 x 200 screen, through the
    dithering table: every source pixel is two screen pixels, their colours swapping on odd rows.
    `scale` repeats each screen row (2 gives a 640 x 400 picture of roughly the monitor's shape)."""
    from PIL import Image

    pairs = TABLES[table]["pairs"]
    img = Image.new("RGB", (640, 200 * scale))
    pix = img.load()
    screen = [[0] * 320 for _ in range(200)]
    for cv, x, y in layers:
        x = (x // 8) * 8
        for j in range(cv.h):
            if 0 <= y + j < 200:
                for i in range(cv.w):
                    if 0 <= x + i < 320:
                        screen[y + j][x + i] = cv.px[j][i]
    for r in range(200):
        for sx in range(320):
            first, second = pairs[screen[r][sx]]
            a, b = (first, second) if r % 2 == 0 else (second, first)
            for k in range(scale):
                pix[2 * sx, r * scale + k] = EGA_RGB[a]
                pix[2 * sx + 1, r * scale + k] = EGA_RGB[b]
    img.save(path)
