#!/usr/bin/python3
"""What fontTools sees in a Type 1 font file, as text for the Type 1 tests.

  t1oracle.py eexec FILE        the decrypted eexec part after its 4 lead
                                bytes, through "currentfile closefile", as hex
  t1oracle.py charstrings FILE  "lenIV n", then "S <number> <hex>" per Subr
                                and "C <name> <hex>" per charstring: the
                                decrypted bytes, lead bytes included
  t1oracle.py glyphs FILE [NAME...]
                                per glyph "G <name> <width>", then in drawing
                                order the pen calls (M x y, L x y, C x1 y1 x2 y2
                                x3 y3, Z close, E end, K <glyph> dx dy for a
                                seac component) and the hint events (H y dy,
                                V x dx, with the side bearing added; R for a
                                hint replacement)
  t1oracle.py font FILE...      per file "F <path>", then "count <glyphs>" and
                                "<key> <values>" for FontInfo and Private
                                values, or "X <path> <error>"
"""
import re
import sys

from fontTools import t1Lib
from fontTools.misc import eexec, psCharStrings, psLib
from fontTools.pens.basePen import AbstractPen


class EventPen(AbstractPen):
    def __init__(self, out):
        self.out = out

    def moveTo(self, p):
        self.out.append("M %r %r" % p)

    def lineTo(self, p):
        self.out.append("L %r %r" % p)

    def curveTo(self, *pts):
        self.out.append("C " + " ".join("%r %r" % p for p in pts))

    def qCurveTo(self, *pts):
        raise ValueError("quadratic curve in a Type 1 font")

    def closePath(self):
        self.out.append("Z")

    def endPath(self):
        self.out.append("E")

    def addComponent(self, name, t):
        self.out.append("K %s %r %r" % (name, t[4], t[5]))


class HintExtractor(psCharStrings.T1OutlineExtractor):
    """The outline extractor, also reporting stems and hint replacements."""

    def __init__(self, pen, subrs, out):
        super().__init__(pen, subrs)
        self.out = out

    def reset(self):
        super().reset()
        self.sby = 0

    def op_hstem(self, index):
        y, dy = self.popall()
        self.out.append("H %r %r" % (y + self.sby, dy))

    def op_vstem(self, index):
        x, dx = self.popall()
        self.out.append("V %r %r" % (x + self.sbx, dx))

    def op_hstem3(self, index):
        a = self.popall()
        for k in (2, 1, 0):
            self.out.append("H %r %r" % (a[2 * k] + self.sby, a[2 * k + 1]))

    def op_vstem3(self, index):
        a = self.popall()
        for k in (2, 1, 0):
            self.out.append("V %r %r" % (a[2 * k] + self.sbx, a[2 * k + 1]))

    def op_callothersubr(self, index):
        if self.operandStack and self.operandStack[-1] == 3:
            self.out.append("R")
        super().op_callothersubr(index)


def dump_glyphs(path, names, out):
    font = t1Lib.T1Font(path)
    font.parse()
    charstrings = font["CharStrings"]
    subrs = font["Private"].get("Subrs", [])
    for name in names or list(charstrings.keys()):
        cs = charstrings[name]
        events = []
        extractor = HintExtractor(EventPen(events), subrs, events)
        cs.decompile()
        extractor.execute(cs)
        out.write("G %s %r\n" % (name, extractor.width))
        for e in events:
            out.write(e + "\n")


def dump_font(path, out):
    try:
        font = t1Lib.T1Font(path)
        font.parse()
        private = font["Private"]
        info = font.font.get("FontInfo", {})
    except Exception as e:  # noqa: BLE001 - the refusal itself is the answer
        out.write("X %s %s\n" % (path, str(e).replace("\n", " ")[:200]))
        return
    out.write("F %s\n" % path)
    out.write("count %d\n" % len(font["CharStrings"]))

    def values(key, v):
        if isinstance(v, (list, tuple)):
            out.write(key + "".join(" %r" % x for x in v) + "\n")
        else:
            out.write("%s %r\n" % (key, v))

    for key in ("BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues", "StdHW", "StdVW",
                "StemSnapH", "StemSnapV", "BlueScale", "BlueShift", "BlueFuzz", "ForceBold", "lenIV"):
        if key in private:
            values(key, private[key])
    for key in ("UniqueID", "FontMatrix", "FontName"):
        if key in font.font:
            values(key, font[key])
    for key in ("ItalicAngle", "isFixedPitch", "UnderlinePosition", "UnderlineThickness"):
        if key in info:
            values(key, info[key])
    # fontTools keeps string values as written: decode the escapes here.
    for key in ("Notice", "Copyright", "FullName"):
        if key in info:
            raw = info[key].encode("latin-1")
            text = re.sub(rb"\\([0-7]{1,3}|.)", lambda m: bytes([int(m.group(1), 8) & 255])
                          if m.group(1)[:1].isdigit() else {b"n": b"\n", b"r": b"\r", b"t": b"\t"}.get(m.group(1), m.group(1)), raw)
            out.write("%s %s\n" % (key, text.hex()))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    out = sys.stdout
    if mode in ("eexec", "charstrings"):
        data, _ = t1Lib.read(path)
    if mode == "eexec":
        for encrypted, chunk in t1Lib.findEncryptedChunks(data):
            if encrypted:
                plain, _ = eexec.decrypt(chunk, 55665)
                out.write(plain[4:].hex() + "\n")
                break
    elif mode == "charstrings":
        font = psLib.suckfont(data)
        private = font["Private"]
        out.write("lenIV %d\n" % private.get("lenIV", 4))
        for i, subr in enumerate(private.get("Subrs", [])):
            out.write("S %d %s\n" % (i, eexec.decrypt(subr, 4330)[0].hex()))
        for name, cs in font["CharStrings"].items():
            out.write("C %s %s\n" % (name, eexec.decrypt(cs, 4330)[0].hex()))
    elif mode == "glyphs":
        dump_glyphs(path, sys.argv[3:], out)
    elif mode == "font":
        for p in sys.argv[2:]:
            dump_font(p, out)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
