#!/usr/bin/python3
"""Writes tests/data/bounds_fixture.txt: real glyph outlines with fontTools'
bounds, for the transformation and bounds tests.

Cubic glyphs come from fonts-urw-base35 (CFF outlines), each also turned by
30 degrees (so that curve extremes fall between nodes); quadratic ones come
from fonts-dejavu-core (TrueType outlines). Needs Debian's python3-fonttools.

Each glyph is one line:

    <font> <glyph> <C|Q> <tight xMin yMin xMax yMax> <control xMin yMin xMax yMax> <count> <nodes...>

The tight box is fontTools' BoundsPen (the exact curve extremes, as reals),
the control box its ControlBoundsPen. Nodes are the glyph's node list:
"M x y" starts a contour, "L x y" a straight segment, "C x y x1 y1 x2 y2" a
cubic ending at (x, y) with controls (x1, y1) and (x2, y2), "Q x y" a
quadratic off-curve point. Contours close with a straight line back to
their start.
"""

import math
import os
import sys

from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

URW = "/usr/share/fonts/opentype/urw-base35"
DEJAVU = "/usr/share/fonts/truetype/dejavu"

# (file, tag, glyphs to take): every n-th outline glyph in glyph order.
CUBIC_FONTS = [
    (os.path.join(URW, "NimbusRoman-Regular.otf"), "NimbusRoman", 70),
    (os.path.join(URW, "NimbusSans-Italic.otf"), "NimbusSansItalic", 50),
    (os.path.join(URW, "Z003-MediumItalic.otf"), "Z003", 50),
]
QUAD_FONTS = [
    (os.path.join(DEJAVU, "DejaVuSans.ttf"), "DejaVuSans", 110),
    (os.path.join(DEJAVU, "DejaVuSerif-Bold.ttf"), "DejaVuSerifBold", 40),
]


def pick(names, count):
    step = max(1, len(names) // count)
    return names[::step][:count]


def bounds(glyph_set, name):
    tight, control = BoundsPen(glyph_set), ControlBoundsPen(glyph_set)
    glyph_set[name].draw(tight)
    glyph_set[name].draw(control)
    return tight.bounds, control.bounds


def cubic_nodes(glyph_set, name):
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    nodes = []
    for op, args in pen.value:
        if op == "moveTo":
            nodes.append(("M",) + tuple(args[0]))
        elif op == "lineTo":
            nodes.append(("L",) + tuple(args[0]))
        elif op == "curveTo":
            (x1, y1), (x2, y2), (x, y) = args
            nodes.append(("C", x, y, x1, y1, x2, y2))
        elif op in ("closePath", "endPath"):
            pass
        else:
            return None  # anything else (quadratics in a CFF font) is not expected
    if any(v != int(v) for node in nodes for v in node[1:]):
        return None  # fractional coordinates: left out
    return nodes


def quad_nodes(font, name):
    glyf = font["glyf"]
    glyph = glyf[name]
    if glyph.isComposite():
        return None
    coords, ends, flags = glyph.getCoordinates(glyf)
    nodes = []
    first = 0
    for last in ends:
        points = [(coords[i], flags[i] & 1) for i in range(first, last + 1)]
        first = last + 1
        on = [i for i, (_, f) in enumerate(points) if f]
        if not on:
            return None  # a contour of off-curve points only: left out
        s = on[0]
        points = points[s:] + points[:s]
        nodes.append(("M",) + tuple(points[0][0]))
        for (x, y), f in points[1:]:
            nodes.append(("L" if f else "Q", x, y))
    return nodes


def rotated(nodes, degrees):
    """The nodes turned about the origin, coordinates rounded to integers."""
    a = math.radians(degrees)
    sa, ca = math.sin(a), math.cos(a)
    out = []
    for node in nodes:
        coords = node[1:]
        turned = []
        for i in range(0, len(coords), 2):
            x, y = coords[i], coords[i + 1]
            turned += [math.floor(x * ca - y * sa + 0.5), math.floor(x * sa + y * ca + 0.5)]
        out.append((node[0],) + tuple(turned))
    return out


def node_bounds(nodes):
    """fontTools' bounds of a node list drawn as cubic contours."""
    tight, control = BoundsPen(None), ControlBoundsPen(None)
    for pen in (tight, control):
        started = False
        for node in nodes:
            op, c = node[0], node[1:]
            if op == "M":
                if started:
                    pen.closePath()
                pen.moveTo(c[0:2])
                started = True
            elif op == "L":
                pen.lineTo(c[0:2])
            else:
                pen.curveTo(c[2:4], c[4:6], c[0:2])
        if started:
            pen.closePath()
    return tight.bounds, control.bounds


def fmt(v):
    return repr(float(v))


def line(tag, name, kind, tight, control, nodes):
    parts = [tag, name, kind]
    parts += [fmt(v) for v in tight]
    parts += [str(int(v)) for v in control]
    parts.append(str(len(nodes)))
    for node in nodes:
        parts.append(node[0])
        parts += [str(int(v)) for v in node[1:]]
    return " ".join(parts)


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "bounds_fixture.txt")
    lines = ["# Glyph outlines with fontTools bounds; written by tools/gen_bounds_fixture.py"]
    for path, tag, count in CUBIC_FONTS + QUAD_FONTS:
        font = TTFont(path)
        glyph_set = font.getGlyphSet()
        quadratic = "glyf" in font
        taken = []
        for name in font.getGlyphOrder():
            nodes = quad_nodes(font, name) if quadratic else cubic_nodes(glyph_set, name)
            if nodes:
                taken.append((name, nodes))
        for name, nodes in pick(taken, count):
            tight, control = bounds(glyph_set, name)
            if tight is None:
                continue
            lines.append(line(tag, name, "Q" if quadratic else "C", tight, control, nodes))
            if not quadratic:
                # Turned, the curves' extremes leave the nodes.
                turned = rotated(nodes, 30)
                tight, control = node_bounds(turned)
                lines.append(line(tag, name + ".rot30", "C", tight, control, turned))
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
