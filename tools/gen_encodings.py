#!/usr/bin/env python3
"""Writes the encoding files shipped in data/ and checks each against a second source.

  id 1 "Standard"        PostScript StandardEncoding (fontTools), checked against Ghostscript
  id 2 "Adobe Standard"  the same standard encoding: the codes that accented composites use
  id 3 "ISO Latin 1"     PostScript ISOLatin1Encoding (Ghostscript), checked against
                         ISO 8859-1 with the Adobe Glyph List names (fontTools)
  id 7 "Symbol"          PostScript SymbolEncoding (Ghostscript), checked against the
                         built-in encoding of the URW Standard Symbols font's AFM
  id 8 "Windows ANSI"    code page 1252 (Python's codec) with the Adobe Glyph List names
                         (fontTools), checked against Ghostscript's WinAnsiEncoding

Needs Debian's python3-fonttools, libgs10-common (Ghostscript's encoding resources) and
fonts-urw-base35. Run with /usr/bin/python3.

  --check   compare with the committed files instead of writing them (exit 1 on a difference)
"""
import glob
import os
import re
import sys

sys.dont_write_bytecode = True  # no cache folder beside the scripts

from fontTools import agl
from fontTools.encodings.StandardEncoding import StandardEncoding
from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
HEADER = "%%VANTILE ENCODING: "
NOTDEF = ".notdef"


def fail(message):
    raise SystemExit("gen_encodings: " + message)


# --- Ghostscript's encoding resources -------------------------------------

def ghostscript_init_dir():
    dirs = sorted(glob.glob("/usr/share/ghostscript/*/Resource/Init"))
    if not dirs:
        fail("Ghostscript's Resource/Init not found (install libgs10-common)")
    return dirs[-1]


def ps_tokens(path):
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.split("%", 1)[0]
            for tok in line.split():
                yield tok


def read_ps_encoding(filename, name, known):
    """Reads the array that the file defines as /name: literal names, and runs of another
    encoding taken with 'Enc start count getinterval aload pop'."""
    toks = list(ps_tokens(os.path.join(ghostscript_init_dir(), filename)))
    try:
        i = toks.index("/" + name) + 1
    except ValueError:
        fail("%s does not define %s" % (filename, name))
    names = []
    while i < len(toks):
        t = toks[i]
        if t == "256":
            break
        if t.startswith("/"):
            names.append(t[1:])
            i += 1
        elif t in known and toks[i + 3:i + 6] == ["getinterval", "aload", "pop"]:
            start, count = int(toks[i + 1]), int(toks[i + 2])
            names.extend(known[t][start:start + count])
            i += 6
        else:
            fail("%s: unexpected token %r" % (filename, t))
    if len(names) != 256:
        fail("%s: %s has %d entries" % (filename, name, len(names)))
    return names


def ghostscript_encodings():
    known = {}
    known["StandardEncoding"] = read_ps_encoding("gs_std_e.ps", "StandardEncoding", known)
    known["ISOLatin1Encoding"] = read_ps_encoding("gs_il1_e.ps", "ISOLatin1Encoding", known)
    known["SymbolEncoding"] = read_ps_encoding("gs_sym_e.ps", "SymbolEncoding", known)
    known["WinAnsiEncoding"] = read_ps_encoding("gs_wan_e.ps", "WinAnsiEncoding", known)
    return known


def afm_encoding(path):
    names = [NOTDEF] * 256
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"C\s+(-?\d+)\s*;.*?\bN\s+(\S+)\s*;", line)
            if m and 0 <= int(m.group(1)) <= 255:
                names[int(m.group(1))] = m.group(2)
    return names


# --- the encodings ----------------------------------------------------------

def agl_name(u):
    """The glyph list's name for a Unicode value: the name for new fonts, else the one
    legacy name that the full list gives it, else uniXXXX."""
    if u in agl.UV2AGL:
        return agl.UV2AGL[u]
    legacy = sorted(n for n, uvs in agl.LEGACY_AGL2UV.items() if uvs == [u])
    return legacy[0] if len(legacy) == 1 else "uni%04X" % u


def winansi_from_codec():
    import encodings.cp1252 as cp
    names = [NOTDEF] * 256
    for c in range(0x20, 256):
        ch = cp.decoding_table[c]
        if ch == "\ufffe" or c == 0x7F:
            continue
        names[c] = agl_name(ord(ch))
    return names


def compare(what, ours, theirs, allowed):
    """Every code must agree, except the codes in allowed, which must differ as listed."""
    for c in range(256):
        if c in allowed:
            if (ours[c], theirs[c]) != allowed[c]:
                fail("%s 0x%02X: expected the known difference %r, found %r / %r"
                     % (what, c, allowed[c], ours[c], theirs[c]))
        elif ours[c] != theirs[c]:
            fail("%s 0x%02X: %r here, %r in the second source" % (what, c, ours[c], theirs[c]))


def build():
    gs = ghostscript_encodings()

    standard = list(StandardEncoding)
    compare("Standard", standard, gs["StandardEncoding"], {})

    latin1 = gs["ISOLatin1Encoding"]
    from_agl = [NOTDEF] * 32 + [agl_name(c) for c in range(0x20, 0x7F)] + [NOTDEF] * 0x21 + \
        [agl_name(c) for c in range(0xA0, 0x100)]
    # Where PostScript's ISOLatin1Encoding departs from ISO 8859-1 with the glyph list's
    # names: its quotes and minus in the ASCII half, the accents it places in the
    # control area 0x90..0x9F, and plain names for no-break space and soft hyphen.
    accents = ["dotlessi", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent",
               "dieresis", NOTDEF, "ring", "cedilla", NOTDEF, "hungarumlaut", "ogonek", "caron"]
    allowed = {0x27: ("quoteright", "quotesingle"), 0x2D: ("minus", "hyphen"),
               0x60: ("quoteleft", "grave"), 0xA0: ("space", "uni00A0"), 0xAD: ("hyphen", "uni00AD")}
    for i, n in enumerate(accents):
        if n != NOTDEF:
            allowed[0x90 + i] = (n, NOTDEF)
    compare("ISO Latin 1", latin1, from_agl, allowed)

    symbol = gs["SymbolEncoding"]
    # The URW font adds Apple's logo at 0x80, which the PostScript encoding leaves empty.
    compare("Symbol", symbol, afm_encoding("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm"),
            {0x80: (NOTDEF, "apple")})

    winansi = winansi_from_codec()
    # Ghostscript follows PDF: bullet at the unassigned codes, and the plain space and
    # hyphen glyphs at no-break space and soft hyphen.
    allowed = {c: (NOTDEF, "bullet") for c in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D)}
    allowed[0xA0] = ("uni00A0", "space")
    allowed[0xAD] = ("uni00AD", "hyphen")
    compare("Windows ANSI", winansi, gs["WinAnsiEncoding"], allowed)

    # A name names one code in a loaded encoding (the first pair wins): the ISO 8859-1
    # positions come before the control-area accents, so that 0xA8 keeps dieresis.
    latin1_order = list(range(0x00, 0x80)) + list(range(0xA0, 0x100)) + list(range(0x80, 0xA0))
    return [
        ("standard.enc", 1, "Standard", standard, range(256)),
        ("adobestd.enc", 2, "Adobe Standard", standard, range(256)),
        ("isolatin1.enc", 3, "ISO Latin 1", latin1, latin1_order),
        ("symbol.enc", 7, "Symbol", symbol, range(256)),
        ("winansi.enc", 8, "Windows ANSI", winansi, range(256)),
    ]


def file_text(ident, name, names, order):
    lines = ["%s%d;%s" % (HEADER, ident, name)]
    for c in order:
        if names[c] != NOTDEF:
            lines.append("%s %d" % (names[c], c))
    return "\n".join(lines) + "\n"


def main(argv):
    outputs = {os.path.join(DATA, filename): file_text(ident, name, names, order)
               for filename, ident, name, names, order in build()}
    return write_or_check(outputs, "--check" in argv, ROOT)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
