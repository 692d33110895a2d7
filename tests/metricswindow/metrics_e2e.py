"""Reads the metrics window off X window dumps, and checks a saved AFM.

  metrics_e2e.py pane DUMP            "LEFT TOP RIGHT" of the string pane: its
                                      band's black separator line, the longest
                                      black row left of the chart
  metrics_e2e.py ticks DUMP L T R     the x of every glyph after the first, from
                                      the marks between the band's cells
  metrics_e2e.py pair AFM LEFT RIGHT  the kerning of a pair in an AFM file,
                                      read by fontTools (0 when absent)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'app'))
from screen import Dump  # noqa: E402

BLACK = (0, 0, 0)


def pane(dump):
    best = None
    for y in range(1, dump.height - 1):
        run = start = 0
        for x in range(dump.width // 2 + 100):
            # A line, not an area: the screen outside the program is black too.
            if dump.rgb(x, y) == BLACK and dump.rgb(x, y + 1) != BLACK:
                if run == 0:
                    start = x
                run += 1
                if best is None or run > best[0]:
                    best = (run, start, y)
            else:
                run = 0
    if best is None or best[0] < 300:
        return None
    run, start, y = best
    # The line runs from 2 pixels inside the pane to 2 before its right edge,
    # 14 pixels below its top.
    return start - 2, y - 14, start + run + 2


def ticks(dump, left, top, right):
    xs = []
    for x in range(left + 3, right - 2):
        if all(dump.rgb(x, y) == BLACK for y in range(top + 3, top + 11)):
            if not xs or x > xs[-1] + 1:
                xs.append(x)
    return xs


def pair(path, left, right):
    from fontTools import afmLib
    afm = afmLib.AFM(path)
    return afm._kerning.get((left, right), 0)


def main(args):
    if args[0] == 'pane':
        found = pane(Dump(args[1]))
        if found is None:
            return 1
        print(*found)
        return 0
    if args[0] == 'ticks':
        print(*ticks(Dump(args[1]), *map(int, args[2:5])))
        return 0
    if args[0] == 'pair':
        print(pair(args[1], args[2], args[3]))
        return 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
