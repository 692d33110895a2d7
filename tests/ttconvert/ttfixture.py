#!/usr/bin/env python3
"""fontTools helper of the hint compiler's tests.

  ttfixture.py disasm HEX           TrueType instructions as ttx lists them, one a line
  ttfixture.py dump FONT NAME...    glyph outlines (every glyph without names): "upm U", then per glyph
                                    "g NAME ADVANCE COUNT COMPOSITE" and COUNT lines "x y on start"
  ttfixture.py tops FONT NAME...     FreeType's hinted outline box (26.6) of each glyph at
                                    9..24 ppem: "NAME PPEM YMIN YMAX"
  ttfixture.py crisp FONT [-v]     FreeType's hinted H, x, o and n at 9..16 ppem, found by
                                    character code: "edges E whole W sizes S xn_differ D" (top and
                                    bottom edges, those on whole pixels, sizes, sizes where x and n
                                    differ in x-height); -v also lists the edges between pixels
  ttfixture.py build FONT LISTING OUT  a copy of FONT cut down to the glyphs LISTING names,
                                    with LISTING's fpgm, prep, cvt, maxp limits and glyph
                                    programs (lines "fpgm HEX", "prep HEX", "cvt V...",
                                    "maxp FUNCS STACK ZONES STORAGE SIZE", "glyph NAME HEX")
"""
import array
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import ttProgram


def program(hexbytes):
    p = ttProgram.Program()
    p.fromBytecode(bytes.fromhex(hexbytes))
    return p


def disasm(hexbytes):
    """One instruction a line, pushes with their values: "PUSHW[ ] 9 3"."""
    out = []
    for line in program(hexbytes).getAssembly():
        line = line.split('/*')[0].strip()
        if not line:
            continue
        if line[0].isdigit() or line[0] == '-':
            out[-1] += ' ' + ' '.join(line.split())
        else:
            out.append(line)
    print('\n'.join(out))


def dump(path, names):
    font = TTFont(path)
    glyf, hmtx = font['glyf'], font['hmtx']
    print('upm %d' % font['head'].unitsPerEm)
    for name in names or font.getGlyphOrder():
        g = glyf[name]
        coords, ends, flags = g.getCoordinates(glyf)
        starts = {0} | {e + 1 for e in ends}
        print('g %s %d %d %d' % (name, hmtx[name][0], len(coords), 1 if g.isComposite() else 0))
        for i, (x, y) in enumerate(coords):
            print('%d %d %d %d' % (x, y, flags[i] & 1, 1 if i in starts else 0))


def build(path, listing_path, out):
    listing = {'glyphs': {}}
    with open(listing_path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == 'glyph':
                listing['glyphs'][parts[1]] = parts[2] if len(parts) > 2 else ''
            else:
                listing[parts[0]] = parts[1:]
    font = TTFont(path)
    options = subset.Options()
    options.glyph_names = True
    options.hinting = True
    options.notdef_outline = True
    options.layout_features = []
    options.drop_tables += ['FFTM', 'gasp', 'hdmx', 'LTSH', 'VDMX', 'kern', 'GPOS', 'GSUB', 'GDEF']
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=list(listing['glyphs']))
    subsetter.subset(font)
    for tag in ('fpgm', 'prep'):
        table = newTable(tag)
        table.program = program(listing[tag][0] if listing.get(tag) else '')
        font[tag] = table
    cvt = newTable('cvt ')
    cvt.values = array.array('h', [int(v) for v in listing.get('cvt', [])])
    font['cvt '] = cvt
    funcs, stack, zones, storage, size = (int(v) for v in listing['maxp'])
    maxp = font['maxp']
    maxp.maxFunctionDefs, maxp.maxStackElements, maxp.maxZones = funcs, stack, zones
    maxp.maxStorage, maxp.maxSizeOfInstructions, maxp.maxTwilightPoints = storage, size, 0
    glyf = font['glyf']
    for name in font.getGlyphOrder():
        g = glyf[name]
        if hasattr(g, 'program') or g.numberOfContours != 0:
            g.program = program(listing['glyphs'].get(name, ''))
    font.save(out)


def tops(path, names):
    import freetype
    face = freetype.Face(path)
    order = TTFont(path, lazy=True).getGlyphOrder()
    for ppem in range(9, 25):
        face.set_char_size(ppem * 64, 0, 72, 72)
        for name in names:
            face.load_glyph(order.index(name), freetype.FT_LOAD_DEFAULT | freetype.FT_LOAD_NO_BITMAP)
            box = face.glyph.outline.get_bbox()
            print('%s %d %d %d' % (name, ppem, box.yMin, box.yMax))


def crisp(path, verbose):
    import freetype
    face = freetype.Face(path)
    edges = whole = sizes = differ = 0
    for ppem in range(9, 17):
        face.set_char_size(ppem * 64, 0, 72, 72)
        tops = {}
        for ch in 'Hxon':
            index = face.get_char_index(ord(ch))
            if index == 0:
                continue
            face.load_glyph(index, freetype.FT_LOAD_DEFAULT | freetype.FT_LOAD_NO_BITMAP)
            box = face.glyph.outline.get_bbox()
            tops[ch] = box.yMax
            for edge, value in (('top', box.yMax), ('bottom', box.yMin)):
                edges += 1
                if value % 64 == 0:
                    whole += 1
                elif verbose:
                    print('between %s %d %s %d' % (ch, ppem, edge, value))
        if 'x' in tops and 'n' in tops:
            sizes += 1
            if tops['x'] != tops['n']:
                differ += 1
                if verbose:
                    print('xn %d %d %d' % (ppem, tops['x'], tops['n']))
    print('edges %d whole %d sizes %d xn_differ %d' % (edges, whole, sizes, differ))


def main():
    mode = sys.argv[1]
    if mode == 'disasm':
        disasm(sys.argv[2] if len(sys.argv) > 2 else '')
    elif mode == 'dump':
        dump(sys.argv[2], sys.argv[3:])
    elif mode == 'tops':
        tops(sys.argv[2], sys.argv[3:])
    elif mode == 'crisp':
        crisp(sys.argv[2], '-v' in sys.argv[3:])
    elif mode == 'build':
        build(sys.argv[2], sys.argv[3], sys.argv[4])


if __name__ == '__main__':
    main()
