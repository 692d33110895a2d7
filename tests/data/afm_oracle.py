# Dumps what fontTools' afmLib reads from AFM files, for the metrics tests.
# Real WX, B, KPX and FontBBox values (which afmLib 4.38 refuses) are read as
# reals and rounded as ceil(v - 0.5), the rounding of the program.
# Output per file: "F path", then "E reason" when afmLib fails, else
# "A key value" lines, "C name width l b r t" and "K left right value".
import math
import re
import sys

from fontTools import afmLib

NUM = r"(-?\d+(?:\.\d*)?|-?\.\d+)"
afmLib.charRE = re.compile(
    r"(-?\d+)\s*;\s*WX\s+" + NUM + r"\s*;\s*N\s+([.A-Za-z0-9_]+)\s*;\s*B\s+" + NUM + r"\s+" + NUM + r"\s+" + NUM +
    r"\s+" + NUM + r"\s*;\s*")
afmLib.kernRE = re.compile(r"([.A-Za-z0-9_]+)\s+([.A-Za-z0-9_]+)\s+" + NUM + r"\s*")


def rounded(text):
    return int(math.ceil(float(text) - 0.5))


class Afm(afmLib.AFM):
    def parsechar(self, rest):
        m = afmLib.charRE.match(rest)
        if m is None:
            raise afmLib.error("syntax error in AFM file: " + repr(rest))
        code, width, name, l, b, r, t = m.groups()
        self._chars[name] = int(code), rounded(width), tuple(rounded(v) for v in (l, b, r, t))

    def parsekernpair(self, rest):
        m = afmLib.kernRE.match(rest)
        if m is None:
            raise afmLib.error("syntax error in AFM file: " + repr(rest))
        left, right, value = m.groups()
        self._kerning[(left, right)] = rounded(value)

    def parseattr(self, word, rest):
        if word == "FontBBox":
            self._attrs[word] = tuple(rounded(v) for v in rest.split())
        else:
            afmLib.AFM.parseattr(self, word, rest)


def main():
    for path in sys.argv[1:]:
        print("F", path)
        try:
            afm = Afm(path)
        except Exception as e:  # noqa: BLE001 - the reason goes to the test
            print("E", str(e).replace("\n", " ")[:200])
            continue
        for key in ("FontName", "FullName", "FamilyName"):
            if key in afm._attrs:
                print("A", key, afm._attrs[key])
        if "FontBBox" in afm._attrs:
            print("A FontBBox", " ".join(str(v) for v in afm._attrs["FontBBox"]))
        for name, (code, width, box) in afm._chars.items():
            print("C", name, width, *box)
        for (left, right), value in afm._kerning.items():
            print("K", left, right, value)


if __name__ == "__main__":
    main()
