#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb-run): the real program
# starts with a font on its command line, a screenshot shows its main window
# with the font's chart, and File > Exit ends it cleanly.
#   endtoend.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
source "$(dirname "$0")/e2e_common.sh"
# A font in a folder whose name has a blank, given unquoted.
name=$(basename "$font")
mkdir -p "$out/my fonts"; cp "$font" "$out/my fonts/$name"
# A Type 1 font's metrics file beside it goes along.
for metrics in "${font%.*}.afm" "${font%.*}.pfm"; do [ -f "$metrics" ] && cp "$metrics" "$out/my fonts/"; done

"$program" "$out/my" "fonts/$name" >"$out/program.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT

find_main_window "$pid"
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
PY
shown=0
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  xwd -root -silent -out "$out/screen.xwd"
  xwininfo -root -tree >"$out/windows.txt"
  if /usr/bin/python3 "$out/check.py" "$out/screen.xwd" "$out/windows.txt"; then shown=1; break; fi
done
# The screenshot as a PNG beside the dump, for a person to look at.
[ "$shown" -eq 1 ] || { echo "the chart did not appear"; cat "$out/program.log"; exit 1; }
/usr/bin/python3 "$(dirname "$0")/screen.py" png "$out/screen.xwd" "$out/screen.png"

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
