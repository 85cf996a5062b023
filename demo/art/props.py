"""Animals and things that several chapters draw."""
from pixlib import Rand


def gull(cv, x, y, s=1.0, flying=False):
    """A grey-backed gull; (x, y) the middle of its body."""
    if flying:
        cv.polygon([(x - 14 * s, y - 8 * s), (x, y), (x + 14 * s, y - 8 * s), (x, y - 2 * s)], "lgrey")
        cv.ellipse(x, y, 6 * s, 3 * s, "white")
        cv.rect(x + 5 * s, y - 1 * s, x + 8 * s, y, "yellow")
        return
    cv.ellipse(x, y, 9 * s, 6 * s, "white")
    cv.ellipse(x - 2 * s, y - 1 * s, 7 * s, 4 * s, "lgrey")
    cv.ellipse(x + 7 * s, y - 7 * s, 4 * s, 4 * s, "white")
    cv.rect(x + 10 * s, y - 7 * s, x + 15 * s, y - 6 * s, "yellow")
    cv.rect(x + 8 * s, y - 8 * s, x + 8 * s, y - 8 * s, "black")
    cv.rect(x - 2 * s, y + 5 * s, x - 1 * s, y + 10 * s, "yellow")
    cv.rect(x + 2 * s, y + 5 * s, x + 3 * s, y + 10 * s, "yellow")


def chart(cv, x, y, w, h):
    cv.rect(x, y, x + w, y + h, "white")
    cv.line(x + 2, y + 2, x + w - 3, y + h - 2, "blue")
    cv.line(x + 2, y + h - 2, x + w // 2, y + 2, "red")


def fish(cv, x, y, s=1.0):
    cv.ellipse(x, y, 6 * s, 2.5 * s, "lgrey")
    cv.polygon([(x - 5 * s, y), (x - 10 * s, y - 3 * s), (x - 10 * s, y + 3 * s)], "lgrey")
    cv.put(x + 3 * s, y - 1, "black")


def goat(cv, x, y, s=1.0, face="right"):
    d = 1 if face == "right" else -1
    cv.ellipse(x, y, 10 * s, 6 * s, "white")
    for lx in (-7, -3, 3, 7):
        cv.rect(x + lx * s, y + 4 * s, x + lx * s + 1, y + 12 * s, "white")
        cv.rect(x + lx * s, y + 11 * s, x + lx * s + 1, y + 12 * s, "black")
    hx = x + 11 * s * d
    cv.ellipse(hx, y - 6 * s, 4 * s, 4 * s, "white")
    cv.rect(hx - 1 * s, y - 13 * s, hx, y - 9 * s, "dgrey")
    cv.rect(hx + 1 * s * d, y - 7 * s, hx + 1 * s * d, y - 7 * s, "black")
    cv.rect(hx - 1, y - 2 * s, hx + 1, y + 1 * s, "white")


def bell(cv, x, y, s=1.0, role="yellow"):
    """A bell hanging from (x, y)."""
    cv.rect(x - 2 * s, y, x + 2 * s, y + 3 * s, "dgrey")
    cv.polygon([(x - 6 * s, y + 3 * s), (x + 6 * s, y + 3 * s), (x + 11 * s, y + 20 * s), (x - 11 * s, y + 20 * s)], role)
    cv.rect(x - 12 * s, y + 19 * s, x + 12 * s, y + 22 * s, role)
    cv.ellipse(x, y + 23 * s, 2.5 * s, 2.5 * s, "dgrey")


def gear(cv, x, y, r, role, hub="black"):
    for k in range(8):
        import math
        a = k * math.pi / 4
        cv.ellipse(x + math.cos(a) * r, y + math.sin(a) * r, r * 0.28, r * 0.28, role)
    cv.ellipse(x, y, r, r, role)
    cv.ellipse(x, y, r * 0.3, r * 0.3, hub)


def cloud(cv, x, y, w, role):
    cv.ellipse(x, y, w * 0.5, w * 0.18, role)
    cv.ellipse(x - w * 0.2, y - w * 0.1, w * 0.22, w * 0.16, role)
    cv.ellipse(x + w * 0.15, y - w * 0.12, w * 0.26, w * 0.18, role)


def snow(cv, x0, y0, x1, y1, count, seed, on=None):
    cv.stars(x0, y0, x1, y1, "white", count, seed, on=on)


def hills(cv, y, x0, x1, amp, role, seed, period=60):
    import math
    r = Rand(seed)
    ph = r.int(0, 100) / 10
    for x in range(x0, x1 + 1):
        top = int(y - amp * (0.5 + 0.5 * math.sin(x / period * 6.28 + ph)))
        cv.vline(x, top, cv.h - 1, role)


def stripes(cv, x0, y0, x1, y1, a, b, width=8):
    for x in range(x0, x1 + 1, width):
        cv.rect(x, y0, min(x1, x + width - 1), y1, a if ((x - x0) // width) % 2 == 0 else b)
