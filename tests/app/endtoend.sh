#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb-run): the real program
# starts with a font on its command line, a screenshot shows its main window
# with the font's chart, and File > Exit ends it cleanly.
#   endtoend.sh PROGRAM FONT OUTPUT-FOLDER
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
mkdir -p "$out/my fonts"; cp "$font" "$out/my fonts/$name"
# A Type 1 font's metrics file beside it goes along.
for metrics in "${font%.*}.afm" "${font%.*}.pfm"; do [ -f "$metrics" ] && cp "$metrics" "$out/my fonts/"; done

"$program" "$out/my" "fonts/$name" >"$out/program.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT

# Windows come and go while the program starts (the splash), so a search
# can meet one that is gone: ask again until the main window is there.
window=""
for _ in $(seq 1 150); do
  # The main window's title is the font's name and the program's.
  window=$(xdotool search --onlyvisible --name ' - Morvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$window" ] || { echo "no main window"; cat "$out/program.log"; exit 1; }
# The splash has gone (750 ms) and the font is read: the chart shows its
# cells. A big font under the sanitizers takes a while to read.
cat >"$out/check.py" <<'PY'
import re, struct, sys
data = open(sys.argv[1], 'rb').read()
fields = struct.unpack('>25I', data[:100])
header, width, height = fields[0], fields[4], fields[5]
bpp, bpl, ncolors = fields[11], fields[12], fields[19]
pixels = data[header + ncolors * 12:]
assert bpp in (24, 32), bpp
size = bpp // 8
# The main window's rectangle from the window tree.
tree = open(sys.argv[2]).read()
m = re.search(r'"[^"\n]* - Morvane": \(.*?\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)
assert m, 'the main window is not in the window tree'
w, h, x, y = map(int, m.groups())
assert w >= 400 and h >= 300, (w, h)
colours = set()
for row in range(max(y, 0), min(y + h, height), 4):
    line = pixels[row * bpl:(row + 1) * bpl]
    for col in range(max(x, 0), min(x + w, width), 4):
        colours.add(line[col * size:col * size + 3])
# A drawn window (menu, tool bar, chart, status bar) has many colours; an
# empty screen has one. The chart's caption bands are light yellow.
assert len(colours) >= 8, len(colours)
if bytes((128, 255, 255)) not in colours and bytes((255, 255, 128)) not in colours:
    sys.exit(3)  # the chart is not up yet
print('main window %dx%d at %d,%d with %d colours' % (w, h, x, y, len(colours)))
# The screenshot as a PNG beside the dump, for a person to look at.
import zlib
rows = b''.join(b'\0' + bytes(c for i in range(width) for c in reversed(pixels[r * bpl + i * size:r * bpl + i * size + 3]))
                for r in range(height))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(rows, 6)) + chunk(b'IEND', b'')
open(sys.argv[1][:-4] + '.png', 'wb').write(png)
PY
shown=0
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  xwd -root -silent -out "$out/screen.xwd"
  xwininfo -root -tree >"$out/windows.txt"
  if /usr/bin/python3 "$out/check.py" "$out/screen.xwd" "$out/windows.txt"; then shown=1; break; fi
done
[ "$shown" -eq 1 ] || { echo "the chart did not appear"; cat "$out/program.log"; exit 1; }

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
