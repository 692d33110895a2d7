#!/usr/bin/python3
"""Gives the TrueType subsets under tests/data/truetype their licence record
and renames the subset of a font with a reserved font name.

The subsets were cut from Debian's fonts with fontTools (pyftsubset), which
drops the licence entries of the 'name' table. This script takes those
entries (copyright 0, licence 13, licence URL 14) from the installed font
the subset came from and writes them into the subset; the Liberation subset
is renamed, as the font's licence reserves the name "Liberation" for the
font as its authors publish it. Only the 'name' table (and the head checksum
adjustment) changes.

    tools/relabel_subsets.py tests/data/truetype
"""
import os
import sys

from fontTools.ttLib import TTFont

SUBSETS = [
    # subset, installed source, renaming of the family and PostScript names
    ("dejavu_subset.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", None),
    ("liberation_subset.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
     [("Liberation Serif", "Morvane Subset Serif"), ("LiberationSerif", "MorvaneSubsetSerif")]),
]
LICENCE_IDS = (0, 13, 14)


def relabel(folder, name, source, renaming):
    path = os.path.join(folder, name)
    font = TTFont(path, recalcTimestamp=False)
    table = font["name"]
    original = TTFont(source)["name"]
    for record in list(table.names):
        text = record.toUnicode()
        for old, new in renaming or []:
            text = text.replace(old, new)
        table.setName(text, record.nameID, record.platformID, record.platEncID, record.langID)
    for name_id in LICENCE_IDS:
        record = original.getName(name_id, 3, 1, 0x409)
        if record is None:
            sys.exit(f"{source} has no name {name_id}")
        table.setName(record.toUnicode(), name_id, 3, 1, 0x409)
    font.save(path + ".new", reorderTables=False)
    os.replace(path + ".new", path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/truetype"
    for name, source, renaming in SUBSETS:
        relabel(folder, name, source, renaming)


if __name__ == "__main__":
    main()
