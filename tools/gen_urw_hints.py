#!/usr/bin/python3
"""Extracts the stem hints of the Latin capitals of a few URW base 35 Type 1 fonts,
with the glyphs' outlines, for comparing the outline autohinter with them.

Needs Debian's python3-fonttools (run with /usr/bin/python3) and fonts-urw-base35.

Writes tests/data/urw_hints.txt in the block format of tests/data/outlines.txt
(tools/gen_outline_fixture.py), with two more lines before each "end":

  hstem y dy y dy ...   the horizontal stems the charstring declares (hstem, hstem3)
  vstem x dx x dx ...   the vertical stems (vstem, vstem3; x from the glyph origin)

Each list holds every stem the glyph declares anywhere (hint replacement
included), once, sorted. A glyph whose outline cannot be stored is left out.

  --check   compare with the committed file instead of writing (exit 1 on a difference)
"""
import os
import sys

sys.dont_write_bytecode = True

from fontTools.misc.psCharStrings import T1OutlineExtractor
from fontTools.pens.basePen import NullPen
from fontTools.t1Lib import T1Font

from gen_outline_fixture import cu2qu_count, glyph_block, normal_type1, type1_contours
from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_PATH = os.path.join(ROOT, "tests", "data", "urw_hints.txt")
URW = "/usr/share/fonts/type1/urw-base35"

CAPITALS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
FONTS = ["NimbusRoman-Regular", "NimbusSans-Regular", "NimbusSans-Bold", "C059-Roman", "P052-Roman"]


class StemRecorder(T1OutlineExtractor):
    """Runs a charstring (and the subroutines it calls) and keeps its stem hints."""

    def reset(self):
        super().reset()
        self.h, self.v = set(), set()

    def op_hstem(self, index):
        y, dy = self.popall()
        self.h.add((round(y), round(dy)))

    def op_vstem(self, index):
        x, dx = self.popall()
        self.v.add((round(self.sbx + x), round(dx)))

    def op_hstem3(self, index):
        a = self.popall()
        for k in (0, 2, 4):
            self.h.add((round(a[k]), round(a[k + 1])))

    def op_vstem3(self, index):
        a = self.popall()
        for k in (0, 2, 4):
            self.v.add((round(self.sbx + a[k]), round(a[k + 1])))


def stems(font, name):
    charstring = font["CharStrings"][name]
    charstring.decompile()
    recorder = StemRecorder(NullPen(), font["Private"]["Subrs"])
    recorder.execute(charstring)
    return sorted(recorder.h), sorted(recorder.v)


def stem_line(word, pairs):
    return " ".join([word] + ["%d %d" % p for p in pairs])


def main(argv):
    lines = ["# Stem hints of URW Type 1 capitals with their outlines; made by tools/gen_urw_hints.py."]
    for font_name in FONTS:
        font = T1Font(os.path.join(URW, font_name + ".t1"))
        font.parse()
        glyph_set = font.getGlyphSet()
        for name in CAPITALS:
            contours = type1_contours(glyph_set, name)
            normal = [normal_type1(c) for c in contours] if contours else None
            if not normal or any(n is None for n in normal):
                print("left out %s %s" % (font_name, name), file=sys.stderr)
                continue
            block = glyph_block(font_name, name, [n[1] for n in normal], cu2qu_count([n[0] for n in normal]))
            h, v = stems(font, name)
            lines += block[:-1] + [stem_line("hstem", h), stem_line("vstem", v), "end"]
    return write_or_check({OUT_PATH: "\n".join(lines) + "\n"}, "--check" in argv, ROOT)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
