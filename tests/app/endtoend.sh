#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb-run): the real program
# starts with a font on its command line, a screenshot shows its main window
# with the font's chart, and File > Exit ends it cleanly.
#   endtoend.sh PROGRAM FONT OUTPUT-FOLDER
# A FONT ending in a slash (x.gsd/) is a folder of that name instead: the
# program shows why it cannot open it, keeps running when the message is
# closed, and File > Exit ends it cleanly.
set -euo pipefail
program=$1 font=$2 out=$3
rm -rf "$out"; mkdir -p "$out"
export QT_QPA_PLATFORM=xcb
# libxkbcommon, reached by Qt's X11 back end, copies a keymap name with
# strndup from a buffer without a terminating zero; the strict check of the
# address sanitizer would stop the program there.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(dirname "$0")/endtoend.lsan:print_suppressions=0"
# The user's folders of this run: no profile, registration or cache of the
# person running the tests is touched.
for d in XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do mkdir -p "$out/$d"; chmod 700 "$out/$d"; export "$d=$out/$d"; done
# A font in a folder whose name has a blank, given unquoted.
name=$(basename "$font")
mkdir -p "$out/my fonts"
folder=0
if [ "${font%/}" != "$font" ]; then
  folder=1
  mkdir -p "$out/my fonts/$name"
else
  cp "$font" "$out/my fonts/$name"
  # A Type 1 font's metrics file beside it goes along.
  for metrics in "${font%.*}.afm" "${font%.*}.pfm"; do [ -f "$metrics" ] && cp "$metrics" "$out/my fonts/"; done
fi

"$program" "$out/my" "fonts/$name" >"$out/program.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT

# Windows come and go while the program starts (the splash), so a search
# can meet one that is gone: ask again until the main window is there.
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$window" ] || { echo "no main window"; cat "$out/program.log"; exit 1; }
# The splash has gone (750 ms) and the font is read: the chart shows its
# cells. A big font under the sanitizers takes a while to read.
cat >"$out/check.py" <<'PY'
import re, struct, sys, zlib
class Dump:
    """An xwd dump of 24 or 32 bits per pixel."""
    def __init__(self, path):
        self.path = path
        data = open(path, 'rb').read()
        fields = struct.unpack('>25I', data[:100])
        header, self.width, self.height = fields[0], fields[4], fields[5]
        bpp, self.bpl, ncolors = fields[11], fields[12], fields[19]
        self.pixels = data[header + ncolors * 12:]
        assert bpp in (24, 32), bpp
        self.size = bpp // 8
    def pixel(self, row, col):
        return self.pixels[row * self.bpl + col * self.size:row * self.bpl + col * self.size + 3]
    def colours(self, w, h, x, y, step):
        return {self.pixel(row, col) for row in range(max(y, 0), min(y + h, self.height), step)
                for col in range(max(x, 0), min(x + w, self.width), step)}
    def save_png(self):
        # The picture as a PNG beside the dump, for a person to look at.
        rows = b''.join(b'\0' + bytes(c for i in range(self.width) for c in reversed(self.pixel(r, i)))
                        for r in range(self.height))
        def chunk(kind, body):
            return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(rows, 6)) + chunk(b'IEND', b'')
        open(self.path[:-4] + '.png', 'wb').write(png)
screen = Dump(sys.argv[1])
# The rectangles of the windows called Morvane, from the window tree,
# largest first: the main window, and a message over it.
tree = open(sys.argv[2]).read()
found = sorted((tuple(map(int, m.groups())) for m in
                re.finditer(r'"Morvane": \(.*?\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)), key=lambda r: -r[0] * r[1])
assert found, 'the main window is not in the window tree'
if len(sys.argv) > 3:
    # The message, dumped on its own: drawn, with its background, text and
    # button, not the black of a window just mapped.
    if len(found) < 2:
        sys.exit(3)
    w, h, x, y = found[1]
    assert w < found[0][0] and h < found[0][1], found
    message = Dump(sys.argv[3])
    if len(message.colours(message.width, message.height, 0, 0, 1)) < 4:
        sys.exit(3)
    print('message %dx%d at %d,%d over the main window' % (w, h, x, y))
    screen.save_png()
    message.save_png()
    sys.exit(0)
w, h, x, y = found[0]
assert w >= 400 and h >= 300, (w, h)
colours = screen.colours(w, h, x, y, 4)
# A drawn window (menu, tool bar, chart, status bar) has many colours; an
# empty screen has one. The chart's caption bands are light yellow.
assert len(colours) >= 8, len(colours)
if bytes((128, 255, 255)) not in colours and bytes((255, 255, 128)) not in colours:
    sys.exit(3)  # the chart is not up yet
print('main window %dx%d at %d,%d with %d colours' % (w, h, x, y, len(colours)))
screen.save_png()
PY
# The smallest visible window called Morvane: a message over the main window.
smallest_window() {
  local best="" area="" id
  for id in $(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ -z "$area" ] || [ $((WIDTH * HEIGHT)) -lt "$area" ]; then best=$id area=$((WIDTH * HEIGHT)); fi
  done
  echo "$best"
}
shown=0
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  xwd -root -silent -out "$out/screen.xwd"
  xwininfo -root -tree >"$out/windows.txt"
  if [ "$folder" -eq 1 ]; then
    message=$(smallest_window)
    [ -n "$message" ] && xwd -id "$message" -silent -out "$out/message.xwd" 2>/dev/null || continue
    if /usr/bin/python3 "$out/check.py" "$out/screen.xwd" "$out/windows.txt" "$out/message.xwd"; then shown=1; break; fi
  elif /usr/bin/python3 "$out/check.py" "$out/screen.xwd" "$out/windows.txt"; then
    shown=1; break
  fi
  kill -0 "$pid" 2>/dev/null || break
done
if [ "$folder" -eq 1 ]; then
  [ "$shown" -eq 1 ] || { echo "no message about the folder appeared"; cat "$out/program.log"; exit 1; }
  kill -0 "$pid" 2>/dev/null || { echo "the program ended on the folder"; cat "$out/program.log"; exit 1; }
  # Return on the message closes it; the program goes on. The message may
  # be gone before the key's release reaches it, which xdotool reports as
  # an error: whether it closed is checked below.
  xdotool windowfocus --sync "$message" 2>/dev/null || true
  xdotool key --window "$message" Return 2>/dev/null || true
  for _ in $(seq 1 50); do
    [ "$(smallest_window)" != "$message" ] && break
    sleep 0.1
  done
  [ "$(smallest_window)" != "$message" ] || { echo "the message did not close"; exit 1; }
  kill -0 "$pid" 2>/dev/null || { echo "the program ended after the message"; cat "$out/program.log"; exit 1; }
  window=$(smallest_window)
else
  [ "$shown" -eq 1 ] || { echo "the chart did not appear"; cat "$out/program.log"; exit 1; }
fi

# File > Exit; the font is not modified, so nothing is asked.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the program did not end"; exit 1; fi
trap - EXIT
status=0
wait "$pid" || status=$?
cat "$out/program.log"
[ "$status" -eq 0 ] || echo "the program ended with $status"
exit $status
