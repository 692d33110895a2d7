#!/usr/bin/python3
"""What fontTools predicts the TrueType import makes of a font, one fact a
line, for the import tests to compare with the font model.

  ttimport_oracle.py STEP UNITS FONT

UNITS is the units per em the import builds (0: the font's own). Glyph facts
are given for every STEP-th glyph; names, codes and kerning for all.

  font GLYPHS UNITSPEREM
  name ID HEX                 the name as Windows 1252 bytes (hexadecimal)
  glyph INDEX NAME ADVANCE CODES   codes as hexadecimal, comma-separated, or -
  outline INDEX AREA XMIN YMIN XMAX YMAX   area signed as the file has it,
                              both scaled to UNITS; '-' for no outline
  instr INDEX HEX             the glyph's instructions, or -
  kern LEFT RIGHT VALUE       value scaled to UNITS, pairs the import keeps
  cvt|fpgm|prep HEX           the tables' bytes, or -
  gasp PPEM:FLAGS ...
  maxp ZONES TWILIGHT STORAGE FDEFS IDEFS STACK
  hdmx SIZE ...               the device records' pixel sizes
  tables TAG ...              every table tag of the file
"""
import math
import re
import sys

from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

LANGUAGES = (0x0409, 0x0809, 0x0C09, 0x1009, 0x1409)


def scaled(v, s):
    return int(math.ceil(v * s - 0.5))


def ansi(text):
    out = bytearray()
    for ch in text:
        if ord(ch) == 0:
            out += b"?"
            continue
        try:
            out += ch.encode("cp1252")
        except UnicodeEncodeError:
            out += b"?"
    return bytes(out)


def find_name(table, platform, language, name_id):
    for r in table.names:
        if r.platformID == platform and r.nameID == name_id and (language is None or r.langID == language):
            if r.toUnicode():
                return r
    return None


def names(font):
    table = font["name"] if "name" in font else None
    chosen = None
    if table is not None:
        for platform in (3, 1):
            for lang in LANGUAGES:
                if chosen is None and find_name(table, platform, lang, 1):
                    chosen = (platform, lang)
        for platform in (3, 1):
            if chosen is None and find_name(table, platform, None, 1):
                chosen = (platform, None)
    if chosen is None:
        return
    for name_id in (0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12):
        r = find_name(table, chosen[0], chosen[1], name_id)
        if r is None:
            continue
        b = ansi(r.toUnicode()).rstrip(bytes(range(1, 32)))
        print("name %d %s" % (name_id, b.hex() or "-"))


def degenerate(contour):
    if contour[0][0] != "moveTo" or len(contour) > 3:
        return False
    if len(contour) == 2:
        return True
    op, args = contour[1]
    return op in ("lineTo", "qCurveTo") and len(args) <= 2 and args[-1] == contour[0][1][0]


def chosen_cmap(font):
    if "cmap" not in font:
        return None, False
    for pe in ((3, 1), (3, 0), (0, 0), (0, 3), (0, 1), (1, 0)):
        t = font["cmap"].getcmap(*pe)
        if t is not None:
            return t, pe == (1, 0)
    return None, False


def main(argv):
    step, units, path = int(argv[0]), int(argv[1]), argv[2]
    font = TTFont(path)
    upem = font["head"].unitsPerEm
    units = units or upem
    s = units / upem
    order = font.getGlyphOrder()
    count = len(order)
    print("font %d %d" % (count, units))
    names(font)

    codes = {}
    table, mac = chosen_cmap(font)
    if table is not None and not mac:
        for c, gname in sorted(table.cmap.items()):
            if c > 0xFFFF:
                continue
            g = font.getGlyphID(gname)
            if 0 < g < count:
                lst = codes.setdefault(g, [])
                if len(lst) < 64:
                    lst.append(c)

    glyf = font["glyf"]
    hmtx = font["hmtx"]
    gs = font.getGlyphSet()
    for i in range(0, count, step):
        gname = order[i]
        adv, lsb = hmtx[gname]
        cs = ",".join("%x" % c for c in codes.get(i, [])) or "-"
        # fontTools tells a repeated post name apart by "#1", "#2"...; the
        # import keeps the name as the file gives it.
        print("glyph %d %s %d %s" % (i, re.sub(r"#\d+$", "", gname), scaled(adv, s), cs))
        g = glyf[gname]
        if g.numberOfContours == 0:
            print("outline %d -" % i)
        else:
            # The import moves the leftmost point to the left side bearing.
            shift = g.xMin - lsb if hasattr(g, "xMin") else 0
            area = AreaPen(gs)
            bounds = BoundsPen(gs)
            rec = DecomposingRecordingPen(gs)
            gs[gname].draw(TransformPen(rec, (s, 0, 0, s, -shift * s, 0)))
            # A contour of one point draws nothing, and a quadratic piece out
            # and back along the same curve encloses nothing: the import
            # drops both.
            ops, contour = [], []
            for op in rec.value:
                contour.append(op)
                if op[0] in ("closePath", "endPath"):
                    if not degenerate(contour):
                        ops += contour
                    contour = []
            ops += contour
            for op, args in ops:
                getattr(area, op)(*args)
                getattr(bounds, op)(*args)
            if bounds.bounds is None:
                print("outline %d -" % i)
            else:
                print("outline %d %.3f %.3f %.3f %.3f %.3f" % ((i, area.value) + tuple(bounds.bounds)))
        prog = g.program.getBytecode() if hasattr(g, "program") and g.program is not None else b""
        print("instr %d %s" % (i, prog.hex() or "-"))

    if "kern" in font:
        pairs = {}
        for sub in font["kern"].kernTables:
            if getattr(sub, "format", 0) != 0:
                continue
            for (left, right), v in sub.kernTable.items():
                key = (font.getGlyphID(left), font.getGlyphID(right))
                pairs[key] = scaled(v, s)
                if pairs[key] == 0:
                    del pairs[key]
        for (left, right), v in sorted(pairs.items()):
            if left < count and right < count:
                print("kern %d %d %d" % (left, right, v))

    for tag in ("cvt ", "fpgm", "prep"):
        data = font.reader[tag] if tag in font.reader else b""
        print("%s %s" % (tag.strip(), data.hex() or "-"))
    if "gasp" in font:
        print("gasp %s" % " ".join("%d:%d" % r for r in font["gasp"].gaspRange.items()))
    m = font["maxp"]
    print("maxp %d %d %d %d %d %d" % (m.maxZones, m.maxTwilightPoints, m.maxStorage, m.maxFunctionDefs,
                                      m.maxInstructionDefs, m.maxStackElements))
    if "hdmx" in font:
        print("hdmx %s" % " ".join(str(k) for k in font["hdmx"].hdmx.keys()))
    print("tables %s" % " ".join(t.strip() for t in font.reader.keys()))


if __name__ == "__main__":
    main(sys.argv[1:])
