#!/usr/bin/python3
"""Values fontTools reports for TrueType fonts, one line per fact, for the
table layer's tests to compare with their own reading.

  tt_oracle.py directory FONT...   header and directory entries
  tt_oracle.py check FONT...       load with checksum checking; whole-file sum
  tt_oracle.py instr FONT...       cvt, fpgm and prep bytes and gasp ranges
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


def main():
    cmd, paths = sys.argv[1], sys.argv[2:]
    fn = {"directory": directory, "check": check, "instr": instr}[cmd]
    for p in paths:
        fn(p)
    print("end")


if __name__ == "__main__":
    main()
