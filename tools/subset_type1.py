#!/usr/bin/python3
"""Cuts a Type 1 font and its AFM down to the glyphs that one 8-bit code
page can reach, for small test fixtures of the metrics files.

The font keeps its header, Private dictionary, Subrs and Encoding array as
they are; of its CharStrings only .notdef, the glyphs its Encoding names and
the glyphs the Windows ANSI encoding file names stay. The AFM keeps its
header, the character lines of the glyphs kept and the KPX lines between
them. Needs t1utils (t1disasm, t1asm).

    tools/subset_type1.py FONT.pfb FONT.afm data/winansi.enc OUT.pfb OUT.afm
"""
import re
import subprocess
import sys


def encoding_names(text):
    return set(re.findall(r"^dup \d+\s*/(\S+) put", text, re.M))


def ansi_names(path):
    names = set()
    with open(path, encoding="latin-1") as f:
        next(f)
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                names.add(parts[0])
    return names


def subset_font(text, keep):
    out = []
    lines = text.split("\n")
    i = 0
    in_charstrings = False
    kept = 0
    header_at = None
    while i < len(lines):
        line = lines[i]
        if not in_charstrings and re.search(r"/CharStrings \d+ dict", line):
            in_charstrings = True
            header_at = len(out)
            out.append(line)
            i += 1
            continue
        if in_charstrings:
            m = re.match(r"^/(\S+) \{$", line)
            if m:
                end = i
                while not lines[end].strip().startswith("}"):
                    end += 1
                if m.group(1) in keep:
                    out.extend(lines[i:end + 1])
                    kept += 1
                i = end + 1
                continue
            if line.strip() == "end":
                in_charstrings = False
        out.append(line)
        i += 1
    out[header_at] = re.sub(r"/CharStrings \d+ dict", "/CharStrings %d dict" % kept, out[header_at])
    return "\n".join(out)


SECTIONS = {"StartCharMetrics": "EndCharMetrics", "StartKernPairs": "EndKernPairs"}


def subset_afm(text, keep):
    out = []
    section = None
    for line in text.splitlines():
        words = line.split() or [""]
        if words[0] in SECTIONS:
            section = words[0]
            start = len(out)
            out.append(line)
            continue
        if section and words[0] == SECTIONS[section]:
            out[start] = "%s %d" % (section, len(out) - start - 1)
            section = None
        elif section == "StartCharMetrics":
            m = re.search(r"\bN (\S+) ;", line)
            if not m or m.group(1) not in keep:
                continue
        elif section == "StartKernPairs" and words[0] == "KPX":
            if words[1] not in keep or words[2] not in keep:
                continue
        out.append(line)
    return "\n".join(out) + "\n"


def main():
    font, afm, ansi, out_font, out_afm = sys.argv[1:6]
    text = subprocess.run(["t1disasm", font], check=True, capture_output=True).stdout.decode("latin-1")
    keep = {".notdef"} | encoding_names(text) | ansi_names(ansi)
    small = subset_font(text, keep)
    subprocess.run(["t1asm", "-b", "-o", out_font], input=small.encode("latin-1"), check=True)
    with open(afm, encoding="latin-1") as f:
        afm_text = f.read()
    with open(out_afm, "w", encoding="latin-1", newline="\n") as f:
        f.write(subset_afm(afm_text, keep))


if __name__ == "__main__":
    main()
