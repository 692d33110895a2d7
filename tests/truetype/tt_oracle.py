#!/usr/bin/python3
"""Values fontTools reports for TrueType fonts, one line per fact, for the
table layer's tests to compare with their own reading.

  tt_oracle.py directory FONT...   header and directory entries
  tt_oracle.py check FONT...       load with checksum checking; whole-file sum
  tt_oracle.py instr FONT...       cvt, fpgm and prep bytes and gasp ranges
  tt_oracle.py glyphs STEP FONT... every STEP-th glyph record, composites flattened
  tt_oracle.py metrics FONT...     head, hhea, advances and side bearings
  tt_oracle.py maxp FONT...        maxp outline statistics recalculated
  tt_oracle.py hhea FONT...        hhea's side-bearing extremes as stored and as recalculated
  tt_oracle.py ftopen FONT...      whether FreeType opens the font and loads every glyph
  tt_oracle.py ttxdiff TAGS A B    per table of TAGS (comma-separated): "same TAG" when
                                   fontTools decodes it equally from A and B, else
                                   "differs TAG" and the first differing lines
  tt_oracle.py unicode FONT...     every cmap subtable: "sub PID EID FORMAT" and its
                                   mapping (code:glyph id) or, for format 14, its
                                   sequences (code,selector:glyph id or default)
  tt_oracle.py fixture KIND OUT    writes a small font built with fontTools: "uvs" (a
                                   variation sequences subtable and mappings above
                                   U+FFFF in (0,3), (0,4), (3,1), (3,10)), "post3" (a
                                   format 3.0 post table: no glyph names) or "bitmaps"
                                   (empty outlines beside embedded bitmap tables)
"""
import struct
import sys

from fontTools.ttLib import TTFont


def directory(path):
    f = TTFont(path, lazy=True)
    r = f.reader
    print("font %s" % path)
    print("header %d %d %d %d" % (r.numTables, r.searchRange, r.entrySelector, r.rangeShift))
    for tag in sorted(r.tables.keys()):
        e = r.tables[tag]
        print("table %s %d %d %d" % (tag.ljust(4), e.offset, e.length, e.checkSum))


def check(path):
    print("font %s" % path)
    try:
        f = TTFont(path, checkChecksums=2)
        for tag in f.keys():
            if tag != "GlyphOrder":
                f[tag]
        data = open(path, "rb").read()
        data += b"\0" * (-len(data) % 4)
        total = sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF
        r = f.reader
        print("header %d %d %d %d" % (r.numTables, r.searchRange, r.entrySelector, r.rangeShift))
        print("sum %d" % total)
        print("tags %s" % ",".join(sorted(t.strip() for t in r.tables.keys())))
    except Exception as e:  # the test prints what fontTools said
        print("error %s" % str(e).replace("\n", " "))


def instr(path):
    f = TTFont(path, lazy=True)
    print("font %s" % path)
    for tag in ("cvt ", "fpgm", "prep"):
        if tag in f.reader:
            print("%s %s" % (tag.strip(), f.reader[tag].hex() or "-"))
    if "gasp" in f:
        ranges = sorted(f["gasp"].gaspRange.items())
        print("gasp %d %s" % (f["gasp"].version, " ".join("%d:%d" % r for r in ranges) or "-"))




def glyph_line(font, glyf, i, name):
    g = glyf[name]
    nc = g.numberOfContours
    box = [getattr(g, k, 0) for k in ("xMin", "yMin", "xMax", "yMax")]
    out = ["g %d %d %d %d %d %d" % (i, nc, *box)]
    if nc > 0:
        out.append("e:" + ",".join(str(e) for e in g.endPtsOfContours))
        out.append("p:" + ";".join("%d,%d,%d" % (x, y, f & 1) for (x, y), f in zip(g.coordinates, g.flags)))
    elif nc < 0:
        comps = []
        for c in g.components:
            if hasattr(c, "transform"):
                t = [round(v * 16384) for v in (c.transform[0][0], c.transform[0][1], c.transform[1][0], c.transform[1][1])]
            else:
                t = [16384, 0, 0, 16384]
            if hasattr(c, "firstPt"):
                a1, a2 = c.firstPt, c.secondPt
            else:
                a1, a2 = c.x, c.y
            comps.append("%d,%d,%d,%d,%d,%d,%d,%d" % (font.getGlyphID(c.glyphName), c.flags & 0x1E04, a1, a2, *t))
        out.append("c:" + ";".join(comps))
    prog = g.program.getBytecode() if hasattr(g, "program") else b""
    out.append("i:" + (prog.hex() or "-"))
    return " ".join(out)


def glyphs(path, step):
    """Every step-th glyph: its record; for a composite also its flattened
    outline (points as fontTools computes them, floats floored)."""
    import math
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    glyf = font["glyf"]
    order = font.getGlyphOrder()
    for i in range(0, len(order), step):
        name = order[i]
        print(glyph_line(font, glyf, i, name))
        g = glyf[name]
        if g.numberOfContours < 0:
            coords, ends, flags = g.getCoordinates(glyf)
            print("f %d e:%s p:%s" % (i, ",".join(str(e) for e in ends),
                  ";".join("%d,%d,%d" % (math.floor(x), math.floor(y), f & 1) for (x, y), f in zip(coords, flags))))


def metrics(path):
    """head, hhea and the advances and side bearings of every glyph."""
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    h = font["head"]
    print("head %d %d %d %d %d %d %d %d %d %d" % (h.unitsPerEm, h.flags, h.macStyle, h.lowestRecPPEM,
          h.fontDirectionHint, h.created, h.xMin, h.yMin, h.xMax, h.yMax))
    hh = font["hhea"]
    print("hhea %d %d %d %d %d" % (hh.ascent, hh.descent, hh.lineGap, hh.caretSlopeRise, hh.caretSlopeRun))
    print("extremes %d %d %d %d" % (hh.advanceWidthMax, hh.minLeftSideBearing, hh.minRightSideBearing, hh.xMaxExtent))
    hm = font["hmtx"]
    print("hmtx " + " ".join("%d,%d" % hm[n] for n in font.getGlyphOrder()))


def hhea(path):
    """hhea's minLeftSideBearing, minRightSideBearing and xMaxExtent as
    stored, then as fontTools recalculates them from hmtx and glyf."""
    font = TTFont(path)
    print("font %s" % path)
    hh = font["hhea"]
    keys = ("minLeftSideBearing", "minRightSideBearing", "xMaxExtent")
    print("stored " + " ".join("%d" % getattr(hh, k) for k in keys))
    hh.recalc(font)
    print("recalc " + " ".join("%d" % getattr(hh, k) for k in keys))


def ftopen(path):
    """Whether FreeType opens the font ("opened GLYPHS" after loading every
    glyph unhinted) or refuses it ("refused ERROR")."""
    import freetype
    print("font %s" % path)
    try:
        face = freetype.Face(path)
        if face.is_scalable:
            face.set_char_size(12 * 64)
        elif face.num_fixed_sizes:
            face.select_size(0)
        for gi in range(face.num_glyphs):
            face.load_glyph(gi, freetype.FT_LOAD_NO_HINTING)
        print("opened %d" % face.num_glyphs)
    except freetype.FT_Exception as e:
        print("refused %s" % e)


def maxp(path):
    """maxp as stored, and as fontTools recalculates it."""
    font = TTFont(path)
    print("font %s" % path)
    m = font["maxp"]
    keys = ("maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours",
            "maxComponentElements", "maxComponentDepth")
    m.recalc(font)
    print("recalc " + " ".join("%d" % getattr(m, k) for k in keys))


def cmap(path):
    """The (3,1), (3,0), (1,0) and (3,2) mappings as code:glyph id; the OS/2 Unicode-range bits
    fontTools computes; the kern pairs; the name records; the glyph order."""
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    for pid, eid in ((3, 1), (3, 0), (1, 0), (3, 2)):
        t = font["cmap"].getcmap(pid, eid)
        if t is not None:
            print("map %d %d %s" % (pid, eid, " ".join("%d:%d" % (c, font.getGlyphID(g)) for c, g in sorted(t.cmap.items()))))


def names(path):
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    for r in font["name"].names:
        print("name %d %d %d %d %s" % (r.platformID, r.platEncID, r.langID, r.nameID, r.string.hex()))


def post(path):
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    print("order " + " ".join(font.getGlyphOrder()))


def kern(path):
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    if "kern" in font:
        for st in font["kern"].kernTables:
            print("kern %d %s" % (st.format, " ".join("%d,%d,%d" % (font.getGlyphID(a), font.getGlyphID(b), v)
                  for (a, b), v in sorted(st.kernTable.items(), key=lambda kv: (font.getGlyphID(kv[0][0]), font.getGlyphID(kv[0][1]))))))


def os2(path):
    from fontTools.ttLib.tables.O_S_2f_2 import intersectUnicodeRanges
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    o = font["OS/2"]
    keys = [k for k in sorted(vars(o).keys()) if not k.startswith("_") and k not in ("tableTag",)]
    vals = []
    for k in keys:
        v = getattr(o, k)
        if k == "panose":
            v = ",".join(str(getattr(v, a)) for a in ("bFamilyType", "bSerifStyle", "bWeight", "bProportion",
                         "bContrast", "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight"))
        vals.append("%s=%s" % (k, v))
    print("os2 " + " ".join(vals))
    unicodes = set(font["cmap"].getcmap(3, 1).cmap.keys()) if font["cmap"].getcmap(3, 1) else set()
    print("ranges " + " ".join(str(b) for b in sorted(intersectUnicodeRanges(unicodes))))


def unicode(path):
    font = TTFont(path, lazy=True)
    print("font %s" % path)
    order = font.getGlyphOrder()
    for t in font["cmap"].tables:
        print("sub %d %d %d" % (t.platformID, t.platEncID, t.format))
        if t.format == 14:
            seqs = []
            for selector, pairs in sorted(t.uvsDict.items()):
                for code, name in sorted(pairs):
                    seqs.append("%d,%d:%s" % (code, selector, "default" if name is None else order.index(name)))
            print("seq " + " ".join(seqs))
        else:
            print("map " + " ".join("%d:%d" % (c, order.index(g)) for c, g in sorted(t.cmap.items())))


def box(pen_draw, pts):
    pen_draw.moveTo(pts[0])
    for p in pts[1:]:
        pen_draw.lineTo(p)
    pen_draw.closePath()


def fixture(kind, out):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib.tables.DefaultTable import DefaultTable

    def outline(shape):
        pen = TTGlyphPen(None)
        if shape:
            box(pen, shape)
        return pen.glyph()

    square = [(50, 0), (50, 700), (450, 700), (450, 0)]
    low = [(50, -10), (50, 510), (450, 510), (450, -10)]
    if kind == "uvs":
        names = [".notdef", "A", "A.alt", "B", "smile", "smile.text", "han"]
        cmap = {0x41: "A", 0x42: "B", 0x1F600: "smile", 0x20000: "han", 0x20001: "han"}
        shapes = {n: square for n in names}
    elif kind == "post3":
        names = [".notdef", "space", "H", "O", "x", "o", "middot1", "middot2", "Adup", "lig", "cjk", "far"]
        cmap = {0x20: "space", 0x48: "H", 0x4F: "O", 0x78: "x", 0x6F: "o", 0xB7: "middot1", 0x387: "middot2",
                0x41: "Adup", 0x391: "Adup", 0x4E00: "cjk", 0x10400: "far"}
        tall = [(50, 0), (50, 720), (450, 720), (450, 0)]
        shapes = {n: square for n in names}
        shapes.update({"x": low, "o": low, "H": tall, "O": tall, "space": None})
    elif kind == "bitmaps":
        names = [".notdef", "A", "B"]
        cmap = {0x41: "A", 0x42: "B"}
        shapes = {n: None for n in names}
    else:
        raise SystemExit("unknown fixture " + kind)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    uvs = [(0x41, 0xFE00, "A.alt"), (0x42, 0xFE00, None), (0x1F600, 0xFE0F, None),
           (0x1F600, 0xFE0E, "smile.text")] if kind == "uvs" else None
    fb.setupCharacterMap(cmap, uvs=uvs)
    fb.setupGlyf({n: outline(shapes[n]) for n in names})
    fb.setupHorizontalMetrics({n: (500, 50 if shapes[n] else 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture " + kind, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    font = fb.font
    if kind == "post3":
        font["post"].formatType = 3.0
    if kind == "uvs":
        from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
        full = CmapSubtable.newSubtable(12)
        full.platformID, full.platEncID, full.language = 0, 4, 0
        full.cmap = dict(cmap)
        font["cmap"].tables.append(full)
        font["cmap"].tables.sort(key=lambda t: (t.platformID, t.platEncID))
    if kind == "bitmaps":
        # Version 2.0 headers without strikes: what a bitmap-only font holds
        # beside its empty glyphs, as far as an outline reader cares.
        for tag in ("EBLC", "EBDT"):
            t = DefaultTable(tag)
            t.data = struct.pack(">LL", 0x00020000, 0) if tag == "EBLC" else struct.pack(">L", 0x00020000)
            font[tag] = t
    font.save(out)


COMMANDS = {"unicode": unicode, "cmap": cmap, "names": names, "post": post, "kern": kern, "os2": os2, "directory": directory, "check": check, "instr": instr, "metrics": metrics, "maxp": maxp, "hhea": hhea, "ftopen": ftopen}


def ftadvances(ppems, path):
    """FreeType's hinted advance of every glyph in whole pixels, one line per
    pixel size: "ppem P w0 w1 ...". The interpreter version comes from the
    environment (FREETYPE_PROPERTIES)."""
    import freetype
    face = freetype.Face(path)
    print("font %s" % path)
    for p in (int(v) for v in ppems.split(",")):
        face.set_pixel_sizes(0, p)
        widths = []
        for gi in range(face.num_glyphs):
            face.load_glyph(gi, freetype.FT_LOAD_DEFAULT)
            widths.append(str(face.glyph.advance.x // 64))
        print("ppem %d %s" % (p, " ".join(widths)))


def ftbitmaps(path):
    """FreeType's embedded bitmaps: per strike and glyph, whether FreeType
    found a bitmap for it, and the bitmap's size, metrics and rows."""
    import hashlib
    import freetype
    face = freetype.Face(path)
    print("font %s" % path)
    for k in range(face.num_fixed_sizes):
        face.select_size(k)
        for gi in range(face.num_glyphs):
            try:
                face.load_glyph(gi, freetype.FT_LOAD_DEFAULT | freetype.FT_LOAD_NO_HINTING)
            except freetype.FT_Exception as e:
                print("strike %d glyph %d error %s" % (k, gi, e))
                continue
            g = face.glyph
            b = g.bitmap
            kind = "bitmap" if g.format == freetype.FT_GLYPH_FORMAT_BITMAP else "outline"
            digest = hashlib.md5(bytes(b.buffer)).hexdigest() if kind == "bitmap" else "-"
            print("strike %d glyph %d %s %dx%d %d,%d %d %s" % (k, gi, kind, b.width, b.rows, g.bitmap_left,
                  g.bitmap_top, g.advance.x, digest))


def ttxdiff(tags, a, b):
    import io
    import difflib
    fonts = [TTFont(a), TTFont(b)]
    print("font %s" % b)
    for tag in tags.split(","):
        tag = tag.ljust(4)
        dumps = []
        for f in fonts:
            if tag not in f:
                dumps.append("missing")
                continue
            out = io.StringIO()
            f.saveXML(out, tables=[tag])
            # The first lines name the fontTools version and the source.
            dumps.append("\n".join(l for l in out.getvalue().splitlines() if "ttLibVersion" not in l))
        if dumps[0] == dumps[1]:
            print("same %s" % tag.strip())
        else:
            print("differs %s" % tag.strip())
            diff = difflib.unified_diff(dumps[0].splitlines(), dumps[1].splitlines(), lineterm="", n=1)
            for line in list(diff)[:40]:
                print("  " + line)


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "ttxdiff":
        ttxdiff(*args)
    elif cmd == "ftbitmaps":
        for p in args:
            ftbitmaps(p)
    elif cmd == "ftadvances":
        ftadvances(*args)
    elif cmd == "fixture":
        fixture(*args)
    elif cmd == "glyphs":
        step = int(args[0])
        for p in args[1:]:
            glyphs(p, step)
    else:
        for p in args:
            COMMANDS[cmd](p)
    print("end")


if __name__ == "__main__":
    main()
