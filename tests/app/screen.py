"""Reads X window dumps (xwd) for the end-to-end checks.

  screen.py png DUMP OUT.png [X,Y,W,H]   the screen (or a part) as a PNG
  screen.py chart DUMP                   "X Y W H" of the font chart's cells,
                                         told by their light yellow captions;
                                         exit 1 when none are shown
  screen.py differ DUMP1 DUMP2 X,Y,W,H   exit 0 when the part differs
  screen.py cell DUMP SLOT               "X Y", the middle of the picture of a
                                         chart slot shown (exit 1: not shown)
  screen.py colours DUMP X,Y,W,H         the number of colours in the part
  screen.py count DUMP X,Y,W,H R,G,B     the number of pixels of that colour
                                         in the part
  screen.py paste DUMP WINDOW X Y        lays the dump of a window over the
                                         screen's dump (changed in place) at
                                         X,Y
  screen.py outline BASE DUMP [X,Y,W,H]  "X TOP BOTTOM" of the largest group
                                         of dark pixels that BASE did not
                                         have (a glyph's outline), in the
                                         part when given: the middle x of its
                                         top row, its top and bottom
"""
import struct
import sys
import zlib

# The chart's caption band of an encoded cell, and of a selected one.
CAPTION_COLOURS = {(255, 255, 128), (128, 128, 0)}


class Dump:
    def __init__(self, path):
        data = open(path, 'rb').read()
        fields = struct.unpack('>25I', data[:100])
        header, self.width, self.height = fields[0], fields[4], fields[5]
        bpp, self.stride, colours = fields[11], fields[12], fields[19]
        assert bpp in (24, 32), bpp
        self.size = bpp // 8
        self.start = header + colours * 12
        self.data = data
        self.pixels = data[self.start:]

    def rgb(self, x, y):
        at = y * self.stride + x * self.size
        b, g, r = self.pixels[at:at + 3]
        return r, g, b

    def rows(self, x, y, w, h):
        return [bytes(c for i in range(x, x + w) for c in self.rgb(i, row)) for row in range(y, y + h)]


def png(dump, out, x, y, w, h):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    raw = b''.join(b'\0' + row for row in dump.rows(x, y, w, h))
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
    open(out, 'wb').write(data)


def runs(values):
    """[start, end) of each run of True."""
    out, start = [], None
    for i, v in enumerate(values + [False]):
        if v and start is None:
            start = i
        elif not v and start is not None:
            out.append((start, i))
            start = None
    return out


def chart_cells(dump):
    """The column spans and the caption bands of the rows of the chart's
    cells, from their captions (a caption's text only breaks a band in some
    of its lines); None when no chart is shown."""
    hits = [(x, y) for y in range(0, dump.height, 2) for x in range(0, dump.width, 2)
            if dump.rgb(x, y) in CAPTION_COLOURS]
    if len(hits) < 20:
        return None
    left, top = min(x for x, _ in hits), min(y for _, y in hits)
    right, bottom = max(x for x, _ in hits), max(y for _, y in hits)
    xs = range(left, right + 1)
    ys = range(top, bottom + 1)
    columns = runs([any(dump.rgb(x, y) in CAPTION_COLOURS for y in ys) for x in xs])
    rows = runs([any(dump.rgb(x, y) in CAPTION_COLOURS for x in xs) for y in ys])
    return [(a + left, b + left) for a, b in columns], [(a + top, b + top) for a, b in rows]


def outline(base, now, x0, y0, w, h):
    def dark(x, y):
        r, g, b = now.rgb(x, y)
        return r + g + b < 200
    pts = {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
           if dark(x, y) and now.rgb(x, y) != base.rgb(x, y)}
    best, seen = [], set()
    for p in pts:
        if p in seen:
            continue
        group, todo = [], [p]
        seen.add(p)
        while todo:
            x, y = todo.pop()
            group.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q in pts and q not in seen:
                        seen.add(q)
                        todo.append(q)
        if len(group) > len(best):
            best = group
    if not best:
        return None
    top = min(y for _, y in best)
    xs = sorted(x for x, y in best if y == top)
    return xs[len(xs) // 2], top, max(y for _, y in best)


def box(text):
    return [int(v) for v in text.split(',')]


def main(args):
    command = args[0]
    if command == 'png':
        dump = Dump(args[1])
        part = box(args[3]) if len(args) > 3 else [0, 0, dump.width, dump.height]
        png(dump, args[2], *part)
        return 0
    if command == 'chart':
        dump = Dump(args[1])
        xs, ys = [], []
        for y in range(0, dump.height, 2):
            for x in range(0, dump.width, 2):
                if dump.rgb(x, y) in CAPTION_COLOURS:
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 20:
            return 1
        print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        return 0
    if command == 'cell':
        dump = Dump(args[1])
        slot = int(args[2])
        found = chart_cells(dump)
        if found is None:
            return 1
        columns, rows = found
        row, column = divmod(slot, len(columns))
        if row >= len(rows):
            return 1
        x0, x1 = columns[column]
        y0, y1 = rows[row]
        # The picture lies below the caption band, as tall as a cell less it.
        height = rows[1][0] - rows[0][0] if len(rows) > 1 else 2 * (y1 - y0)
        print((x0 + x1) // 2, y1 + (height - (y1 - y0)) // 2)
        return 0
    if command == 'colours':
        dump = Dump(args[1])
        x, y, w, h = box(args[2])
        print(len({dump.rgb(i, j) for j in range(y, y + h, 2) for i in range(x, x + w, 2)}))
        return 0
    if command == 'count':
        dump = Dump(args[1])
        x, y, w, h = box(args[2])
        colour = tuple(box(args[3]))
        print(sum(dump.rgb(i, j) == colour for j in range(max(y, 0), min(y + h, dump.height))
                  for i in range(max(x, 0), min(x + w, dump.width))))
        return 0
    if command == 'paste':
        screen, window = Dump(args[1]), Dump(args[2])
        x0, y0 = int(args[3]), int(args[4])
        pixels = bytearray(screen.pixels)
        # Only the part of the window on the screen; the two dumps may keep
        # a pixel in 3 or 4 bytes (blue, green, red first).
        for y in range(max(y0, 0), min(y0 + window.height, screen.height)):
            for x in range(max(x0, 0), min(x0 + window.width, screen.width)):
                r, g, b = window.rgb(x - x0, y - y0)
                at = y * screen.stride + x * screen.size
                pixels[at:at + 3] = bytes((b, g, r))
        open(args[1], 'wb').write(screen.data[:screen.start] + bytes(pixels))
        return 0
    if command == 'outline':
        now = Dump(args[2])
        part = box(args[3]) if len(args) > 3 else [0, 0, now.width, now.height]
        found = outline(Dump(args[1]), now, *part)
        if found is None:
            return 1
        print(*found)
        return 0
    if command == 'differ':
        part = box(args[3])
        return 0 if Dump(args[1]).rows(*part) != Dump(args[2]).rows(*part) else 1
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
