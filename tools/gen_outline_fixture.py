#!/usr/bin/python3
"""Extracts a small set of real glyph outlines for the geometry tests.

Needs Debian's python3-fonttools (run with /usr/bin/python3), fonts-dejavu-core
(TrueType: quadratic outlines) and fonts-urw-base35 (Type 1: cubic outlines).

Writes tests/data/outlines.txt, one glyph per block:

  glyph <font> <name> area <a> cu2qu <n>
  M x y  L x y  Q x y  C x1 y1 x2 y2 x y ...   (one line per contour)
  end

A contour line starts with its move point (M). L is a straight line to an
on-curve point, Q a quadratic off-curve point (two in a row imply the on-curve
midpoint), C a cubic curve with its two controls and end point. The closing
edge back to the move point is implied. Each contour is in the outline
builder's normal form: no point repeats the one before it, no contour ends
with a line back to its start, no cubic is straight, and no explicit on-curve
point sits at the exact midpoint of two controls that differ in both x and y
(such a point is dropped; the geometry is unchanged).

area: the glyph's signed area from fontTools' AreaPen, drawn from the stored
contours. cu2qu: the number of quadratic off-curve points fontTools' cu2qu
makes for the glyph's cubics at a tolerance of 1 unit (0 for TrueType glyphs).

  --check   compare with the committed file instead of writing (exit 1 on a difference)
"""
import os
import sys

sys.dont_write_bytecode = True

from fontTools.cu2qu import curve_to_quadratic
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font
from fontTools.ttLib import TTFont

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_PATH = os.path.join(ROOT, "tests", "data", "outlines.txt")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
URW = "/usr/share/fonts/type1/urw-base35"

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
TRUETYPE = [
    ("DejaVuSans", LETTERS + "0123456789&@%$?!" + "àéîõüßæøÆØŒœçñ§¶" + "αβγδλπΩЖЯфш"),
    ("DejaVuSerif-Bold", LETTERS + "0123456789&@"),
]
TYPE1 = [
    ("NimbusSans-Italic", LETTERS + "0123456789&@"),
    ("NimbusRoman-Regular", LETTERS),
    ("Z003-MediumItalic", LETTERS),
    ("URWBookman-LightItalic", "aegmoswQRS&"),
]


def midpoint_is_implied(a, b, p):
    return a[0] + b[0] == 2 * p[0] and a[1] + b[1] == 2 * p[1] and a[0] != b[0] and a[1] != b[1]


def straight(p0, p1, p2, p3):
    def cross(u, v):
        return u[0] * v[1] - u[1] * v[0]

    def sub(u, v):
        return (u[0] - v[0], u[1] - v[1])

    return cross(sub(p1, p0), sub(p2, p0)) == 0 and cross(sub(p1, p0), sub(p3, p0)) == 0 and \
        cross(sub(p2, p0), sub(p3, p0)) == 0


def truetype_contours(font, name):
    """The glyph's contours as lists of (x, y, on-curve), starting on-curve."""
    glyf = font["glyf"]
    coords, ends, flags = glyf[name].getCoordinates(glyf)
    contours, start = [], 0
    for end in ends:
        pts = [(int(coords[i][0]), int(coords[i][1]), bool(flags[i] & 1)) for i in range(start, end + 1)]
        start = end + 1
        first = next((i for i, p in enumerate(pts) if p[2]), None)
        if first is None:
            return None  # no on-curve point to start from
        contours.append(pts[first:] + pts[:first])
    return contours


def normal_truetype(contour):
    """Tokens of one quadratic contour, or None when it is not in normal form."""
    n = len(contour)
    if n < 2:
        return None
    pts = list(contour)
    # Drop explicit on-curve points at the exact midpoint of two controls.
    changed = True
    while changed:
        changed = False
        for i in range(1, len(pts)):
            prev, cur, nxt = pts[i - 1], pts[i], pts[(i + 1) % len(pts)]
            if cur[2] and not prev[2] and not nxt[2] and (i + 1) % len(pts) != 0 and \
                    midpoint_is_implied(prev, nxt, cur):
                del pts[i]
                changed = True
                break
    for i in range(1, len(pts)):
        if pts[i][:2] == pts[i - 1][:2]:
            return None
    if pts[-1][2] and pts[-1][:2] == pts[0][:2]:
        return None
    tokens = ["M %d %d" % pts[0][:2]]
    for x, y, on in pts[1:]:
        tokens.append(("L %d %d" if on else "Q %d %d") % (x, y))
    return pts, tokens


def type1_contours(glyph_set, name):
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    contours, cur = [], None
    for op, args in pen.value:
        if op == "moveTo":
            cur = [("M", [args[0]])]
        elif op == "lineTo":
            cur.append(("L", [args[0]]))
        elif op == "curveTo":
            cur.append(("C", list(args)))
        elif op in ("closePath", "endPath"):
            if cur and len(cur) > 1:
                contours.append(cur)
            cur = None
        else:
            return None
    return contours


def normal_type1(contour):
    """(segments, tokens) of one cubic contour, or None when it cannot be stored."""
    segs = []
    for op, pts in contour:
        pts = [(round(x), round(y)) for x, y in pts]
        if any(x != int(x) for p in pts for x in p):
            return None
        segs.append((op, pts))
    start = segs[0][1][0]
    out = [segs[0]]
    cur = start
    for op, pts in segs[1:]:
        if op == "C" and straight(cur, *pts):
            op, pts = "L", [pts[2]]
        if pts[-1] == cur and (op == "L" or all(p == cur for p in pts)):
            continue  # repeats the point before it
        out.append((op, pts))
        cur = pts[-1]
    while len(out) > 1 and out[-1][0] == "L" and out[-1][1][0] == start:
        out.pop()
    if len(out) < 2:
        return None
    tokens = ["M %d %d" % start]
    for op, pts in out[1:]:
        tokens.append(op + "".join(" %d %d" % p for p in pts))
    return out, tokens


def area_of(contour_tokens):
    pen = AreaPen()
    for tokens in contour_tokens:
        items = []
        for t in tokens:
            f = t.split()
            v = [int(x) for x in f[1:]]
            items.append((f[0], [(v[i], v[i + 1]) for i in range(0, len(v), 2)]))
        pen.moveTo(items[0][1][0])
        offs = []
        for op, pts in items[1:]:
            if op == "Q":
                offs.append(pts[0])
                continue
            if offs:
                pen.qCurveTo(*offs, pts[0] if op == "L" else None)
                offs = []
                if op == "L":
                    continue
            if op == "L":
                pen.lineTo(pts[0])
            else:
                pen.curveTo(*pts)
        if offs:
            pen.qCurveTo(*offs, items[0][1][0])
        pen.closePath()
    return pen.value


def cu2qu_count(segments_per_contour):
    count = 0
    for segs in segments_per_contour:
        cur = segs[0][1][0]
        for op, pts in segs[1:]:
            if op == "C":
                count += len(curve_to_quadratic([cur] + pts, 1.0)) - 2
            cur = pts[-1]
    return count


def glyph_block(font_tag, name, contour_tokens, cu2qu):
    lines = ["glyph %s %s area %.6f cu2qu %d" % (font_tag, name, area_of(contour_tokens), cu2qu)]
    lines += [" ".join(t) for t in contour_tokens]
    lines.append("end")
    return lines


def main(argv):
    lines = ["# Real glyph outlines for the geometry tests; made by tools/gen_outline_fixture.py."]
    skipped = 0
    for font_name, chars in TRUETYPE:
        font = TTFont(os.path.join(DEJAVU, font_name + ".ttf"))
        cmap = font.getBestCmap()
        for ch in chars:
            name = cmap.get(ord(ch))
            contours = truetype_contours(font, name) if name else None
            normal = [normal_truetype(c) for c in contours] if contours else None
            if not normal or any(n is None for n in normal):
                skipped += 1
                continue
            lines += glyph_block(font_name, name, [n[1] for n in normal], 0)
    for font_name, chars in TYPE1:
        glyph_set = T1Font(os.path.join(URW, font_name + ".t1")).getGlyphSet()
        from fontTools.agl import UV2AGL
        for ch in chars:
            name = UV2AGL.get(ord(ch))
            contours = type1_contours(glyph_set, name) if name in glyph_set else None
            normal = [normal_type1(c) for c in contours] if contours else None
            if not normal or any(n is None for n in normal):
                skipped += 1
                continue
            lines += glyph_block(font_name, name, [n[1] for n in normal], cu2qu_count([n[0] for n in normal]))
    if skipped:
        print("skipped %d glyphs" % skipped, file=sys.stderr)
    return write_or_check({OUT_PATH: "\n".join(lines) + "\n"}, "--check" in argv, ROOT)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
