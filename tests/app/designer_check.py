"""Checks the files a designer's session on a Type 1 font saved, with tools we
did not write: fontTools reads the outlines, hints, AFM and TrueType tables,
FreeType renders every glyph.

  designer_check.py --font ORIGINAL.pfb --afm ORIGINAL.afm --pfb SAVED.pfb
                    --saved-afm SAVED.afm --ttf SAVED.ttf --node-dy UNITS
                    --hint-top UNITS --lsb-delta UNITS --kern UNITS

The session dragged the top node of "o" about NODE-DY units up, left a
horizontal hint of width 21 with its upper edge about at HINT-TOP (both read
off the screen, so within a few units), widened the left side bearing of "o"
by LSB-DELTA and kerned "h o" by about KERN units. Prints what it finds
beside what was set; exits 1 with the reasons when something differs.
"""
import argparse
import re
import sys

import freetype
from fontTools.afmLib import AFM
from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font
from fontTools.ttLib import TTFont

PPEM = 48
# Screen readings: a pixel of the glyph window is about 2 units, of the
# metrics window about 4.
SCREEN_TOLERANCE = 4
# A TrueType rendering may differ from the Type 1 one by the quadratic
# approximation of the curves and the rounding of points to the grid: at
# most 3 % of the glyph's ink plus 4 pixels' worth of grey, summed over the
# bitmap (unhinted, 48 ppem).
TT_INK_SHARE, TT_PIXELS = 0.03, 4.0

failures = []


def check(ok, text):
    print(('ok    ' if ok else 'FAIL  ') + text)
    if not ok:
        failures.append(text)


def outline(glyph_set, name):
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    return pen.value


def points(value):
    return [p for _, args in value for p in args]


def hstems(font, name):
    """The horizontal stems (bottom, width) of a glyph, over all its hint
    replacement sets: the charstring run with its subroutines."""
    subrs = font['Private']['Subrs']
    found = set()

    def run(charstring, stack, others):
        charstring.decompile()
        for token in charstring.program:
            if not isinstance(token, str):
                stack.append(token)
                continue
            if token == 'hstem':
                found.add((stack[-2], stack[-1]))
            elif token == 'hstem3':
                found.update({(stack[0], stack[1]), (stack[2], stack[3]), (stack[4], stack[5])})
            elif token == 'div':
                b, a = stack.pop(), stack.pop()
                stack.append(a / b)
                continue
            elif token == 'callothersubr':
                stack.pop()
                count = stack.pop()
                args = [stack.pop() for _ in range(count)]
                others.extend(args)  # what the following pops take back
                continue
            elif token == 'pop':
                stack.append(others.pop(0) if others else 0)
                continue
            elif token == 'callsubr':
                run(subrs[stack.pop()], stack, others)
                continue
            elif token == 'return':
                return
            del stack[:]

    run(font['CharStrings'][name], [], [])
    return found


def afm_values(path):
    """Widths, boxes and pairs of an AFM by its lines (the font's own AFM has
    fractional widths, which fontTools does not read)."""
    widths, boxes, pairs = {}, {}, {}
    for line in open(path, encoding='latin-1'):
        if line.startswith('C '):
            name = re.search(r'\bN (\S+)', line).group(1)
            widths[name] = float(re.search(r'\bWX ([-\d.]+)', line).group(1))
            boxes[name] = tuple(int(v) for v in re.search(r'\bB ([-\d ]+);', line).group(1).split())
        elif line.startswith('KPX '):
            _, a, b, v = line.split()
            pairs[(a, b)] = float(v)
    return widths, boxes, pairs


def face(path):
    f = freetype.Face(path)
    f.set_pixel_sizes(0, PPEM)
    return f


def bitmap(f, index, flags):
    """The glyph's rendering: its place beside the origin, size and bytes."""
    f.load_glyph(index, flags | freetype.FT_LOAD_RENDER)
    g = f.glyph
    b = g.bitmap
    return g.bitmap_left, g.bitmap_top, b.width, b.rows, b.pitch, bytes(b.buffer)


def pixels(rendering):
    """A rendering as pixel -> grey, placed by the glyph's origin."""
    left, top, width, rows, pitch, data = rendering
    return {(left + x, top - y): data[y * pitch + x]
            for y in range(rows) for x in range(width) if data[y * pitch + x]}


def render_all(path, label):
    """Every glyph loaded and rendered, hinted and unhinted; the errors."""
    f = face(path)
    errors = []
    for i in range(f.num_glyphs):
        for flags in (freetype.FT_LOAD_DEFAULT, freetype.FT_LOAD_NO_HINTING):
            try:
                bitmap(f, i, flags)
            except freetype.FT_Exception as e:
                errors.append('%d: %s' % (i, e))
    check(not errors, '%s: FreeType renders all %d glyphs hinted and unhinted%s'
          % (label, f.num_glyphs, '' if not errors else ' (failed: %s)' % ', '.join(errors[:5])))
    return f


def names(f):
    return {f.get_glyph_name(i).decode('latin-1'): i for i in range(f.num_glyphs)}


def differs(a, b):
    a, b = pixels(a), pixels(b)
    return sum(abs(a.get(p, 0) - b.get(p, 0)) for p in set(a) | set(b)) / 255.0


def main():
    ap = argparse.ArgumentParser()
    for option in ('--font', '--afm', '--pfb', '--saved-afm', '--ttf'):
        ap.add_argument(option, required=True)
    for option in ('--node-dy', '--hint-top', '--lsb-delta', '--kern'):
        ap.add_argument(option, type=int, required=True)
    a = ap.parse_args()

    # ---- The "o" of the saved .pfb, by fontTools --------------------------------
    original, saved = T1Font(a.font), T1Font(a.pfb)
    before = outline(original.getGlyphSet(), 'o')
    after = outline(saved.getGlyphSet(), 'o')
    check([op for op, _ in before] == [op for op, _ in after],
          'o keeps its contours and segments (Remove Overlap was undone): %d segments' % len(after))
    moved = {}
    if len(points(before)) == len(points(after)):
        for (x0, y0), (x1, y1) in zip(points(before), points(after)):
            if (x1 - x0, y1 - y0) != (a.lsb_delta, 0):
                moved[(x0, y0)] = (x1 - x0 - a.lsb_delta, y1 - y0)
    # The top node (250, 448) and its two handles went up together; every
    # other point moved right by the left side bearing's widening alone.
    top = {(250, 448), (371, 448), (125, 448)}
    shifts = set(moved.values())
    check(set(moved) == top and len(shifts) == 1,
          'only the top node of o and its handles moved besides the side bearing: %s' % sorted(moved.items()))
    node_dy = next(iter(shifts))[1] if len(shifts) == 1 else None
    # The node follows the pointer's design point, a unit or two off its own
    # in x at 2 units a pixel.
    check(node_dy is not None and abs(next(iter(shifts))[0]) <= 2 and abs(node_dy - a.node_dy) <= SCREEN_TOLERANCE,
          'the top node went up by %s units (dragged about %d)' % (node_dy, a.node_dy))

    stems0, stems1 = hstems(original, 'o'), hstems(saved, 'o')
    new = stems1 - stems0
    check(stems0 <= stems1, 'the hints of o are kept: %s of %s' % (sorted(stems0), sorted(stems1)))
    check(len(new) == 1 and all(w == 21 and abs(y + w - a.hint_top) <= SCREEN_TOLERANCE for y, w in new),
          'one new horizontal hint of width 21, upper edge about %d: %s' % (a.hint_top, sorted(new)))

    # ---- The AFMs -----------------------------------------------------------------
    widths0, boxes0, pairs0 = afm_values(a.afm)
    afm = AFM(a.saved_afm)  # fontTools
    width_o = afm._chars['o'][1]
    box_o = tuple(afm._chars['o'][2])
    want_box = (boxes0['o'][0] + a.lsb_delta, boxes0['o'][1], boxes0['o'][2] + a.lsb_delta,
                boxes0['o'][3] + (node_dy or 0))
    check(width_o == round(widths0['o']) + a.lsb_delta,
          'AFM (fontTools): o is %s wide, was %s' % (width_o, widths0['o']))
    check(box_o == want_box, 'AFM (fontTools): o box %s, expected %s (left side bearing %+d)'
          % (box_o, want_box, box_o[0] - boxes0['o'][0]))
    others = [n for n in widths0 if n != 'o' and afm._chars.get(n, (0, None))[1] != round(widths0[n])]
    check(not others, 'AFM: every other glyph keeps its width%s' % ('' if not others else ': ' + ', '.join(others)))
    kern = afm._kerning.get(('h', 'o'))
    check(('h', 'o') not in pairs0, 'the font read had no KPX h o')
    check(kern is not None and kern < 0 and abs(kern - a.kern) <= SCREEN_TOLERANCE,
          'AFM (fontTools): KPX h o %s, dragged about %d' % (kern, a.kern))
    lost = [p for p in pairs0 if p not in afm._kerning]
    check(not lost, 'AFM: the font\'s %d pairs are kept%s' % (len(pairs0), '' if not lost else ': lost %s' % lost[:5]))

    # ---- The TrueType font, by fontTools --------------------------------------------
    tt = TTFont(a.ttf)
    upem = tt['head'].unitsPerEm
    cmap = tt.getBestCmap()
    tt_o, tt_h = cmap.get(ord('o')), cmap.get(ord('h'))
    scale = upem / 1000.0
    advance = tt['hmtx'][tt_o][0] if tt_o else None
    check(advance is not None and abs(advance - (round(widths0['o']) + a.lsb_delta) * scale) <= 1,
          'TTF (fontTools): o advance %s at %d units per em' % (advance, upem))
    tt_kern = None
    if 'kern' in tt:
        for table in tt['kern'].kernTables:
            tt_kern = table.kernTable.get((tt_h, tt_o), tt_kern)
    check(tt_kern is not None and kern is not None and abs(tt_kern - kern * scale) <= 1,
          'TTF (fontTools): kern h o %s, AFM %s' % (tt_kern, kern))

    # ---- FreeType: every glyph renders; the others as before ---------------------------
    f0 = face(a.font)
    f1 = render_all(a.pfb, 'saved .pfb')
    f2 = render_all(a.ttf, 'saved .ttf')
    n0, n1 = names(f0), names(f1)
    missing = sorted(set(n0) - set(n1))
    check(not missing, 'the saved .pfb has all %d glyphs of the font read%s'
          % (len(n0), '' if not missing else ': missing ' + ', '.join(missing[:10])))
    flags = freetype.FT_LOAD_NO_HINTING
    changed = [n for n in n0 if n in n1 and n != 'o' and bitmap(f0, n0[n], flags) != bitmap(f1, n1[n], flags)]
    check(not changed, 'the saved .pfb renders every glyph but o exactly as the font read (%d ppem)%s'
          % (PPEM, '' if not changed else ': ' + ', '.join(changed[:10])))
    check(bitmap(f0, n0['o'], flags) != bitmap(f1, n1['o'], flags), 'the saved o renders otherwise')

    # By glyph name (the .ttf keeps the names in its post table): its
    # character map follows the font's encoding slots, not the names.
    n2 = names(f2)
    worst, worst_name, off, compared = 0.0, '', [], 0
    for name, i2 in sorted(n2.items()):
        # o is compared with the saved Type 1 font, the others with the font read.
        source, index = (f1, n1.get(name)) if name == 'o' else (f0, n0.get(name))
        if index is None:
            continue
        want, got = bitmap(source, index, flags), bitmap(f2, i2, flags)
        d = differs(want, got)
        ink = sum(want[5]) / 255.0
        allowed = TT_INK_SHARE * ink + TT_PIXELS
        compared += 1
        if d / allowed > worst:
            worst, worst_name = d / allowed, '%s: %.1f of %.1f pixels of ink' % (name, d, ink)
        if d > allowed:
            off.append('%s (%.1f of %.1f)' % (name, d, ink))
    check(compared == len(n0) and not off,
          'the .ttf renders all %d glyphs like the Type 1 font (closest to the tolerance: %s)%s'
          % (compared, worst_name, '' if not off else ': ' + ', '.join(off[:10])))

    if failures:
        print('%d checks failed' % len(failures))
        return 1
    print('all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
