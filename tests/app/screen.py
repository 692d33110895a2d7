"""Reads X window dumps (xwd) for the end-to-end checks.

  screen.py png DUMP OUT.png [X,Y,W,H]   the screen (or a part) as a PNG
  screen.py chart DUMP                   "X Y W H" of the font chart's cells,
                                         told by their light yellow captions;
                                         exit 1 when none are shown
  screen.py differ DUMP1 DUMP2 X,Y,W,H   exit 0 when the part differs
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
        self.pixels = data[header + colours * 12:]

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
    if command == 'differ':
        part = box(args[3])
        return 0 if Dump(args[1]).rows(*part) != Dump(args[2]).rows(*part) else 1
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
