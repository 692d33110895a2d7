#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the real program
# starts with a font on its command line, a screenshot shows its main window
# with the font's chart, and File > Exit ends it cleanly.
#   endtoend.sh PROGRAM FONT OUTPUT-FOLDER
# A FONT ending in a slash (x.gsd/) is a folder of that name instead: the
# program shows why it cannot open it, keeps running when the message is
# closed, and File > Exit ends it cleanly.
set -euo pipefail
program=$1 font=$2 out=$3
source "$(dirname "$0")/e2e_common.sh"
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

# A folder opens no font: the main window is named after the program until
# the message has been answered.
if [ "$folder" -eq 1 ]; then find_main_window "$pid" '^Morvane$'; else find_main_window "$pid"; fi
[ -n "$window" ] || { echo "no main window"; cat "$out/program.log"; exit 1; }
# The splash has gone (750 ms) and the font is read: the chart shows its
# cells. A big font under the sanitizers takes a while to read.
cat >"$out/check.py" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ['E2E_SCRIPTS'])
from screen import Dump, png
def colours(dump, w, h, x, y, step):
    return {dump.rgb(col, row) for row in range(max(y, 0), min(y + h, dump.height), step)
            for col in range(max(x, 0), min(x + w, dump.width), step)}
def save_png(dump, path):
    # The picture as a PNG beside the dump, for a person to look at.
    png(dump, path[:-4] + '.png', 0, 0, dump.width, dump.height)
screen = Dump(sys.argv[1])
# The rectangles of the windows called Morvane, from the window tree,
# largest first: the main window, and a message over it.
tree = open(sys.argv[2]).read()
found = sorted((tuple(map(int, m.groups())) for m in
                re.finditer(r'"(?:[^"\n]* - )?Morvane": \(.*?\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree)), key=lambda r: -r[0] * r[1])
assert found, 'the main window is not in the window tree'
if len(sys.argv) > 3:
    # The message, dumped on its own: drawn, with its background, text and
    # button, not the black of a window just mapped.
    if len(found) < 2:
        sys.exit(3)
    w, h, x, y = found[1]
    assert w < found[0][0] and h < found[0][1], found
    message = Dump(sys.argv[3])
    if len(colours(message, message.width, message.height, 0, 0, 1)) < 4:
        sys.exit(3)
    print('message %dx%d at %d,%d over the main window' % (w, h, x, y))
    save_png(screen, sys.argv[1])
    save_png(message, sys.argv[3])
    sys.exit(0)
w, h, x, y = found[0]
assert w >= 400 and h >= 300, (w, h)
seen = colours(screen, w, h, x, y, 4)
# A drawn window (menu, tool bar, chart, status bar) has many colours; an
# empty screen has one. The chart's caption bands are light yellow.
assert len(seen) >= 8, len(seen)
if (255, 255, 128) not in seen and (128, 255, 255) not in seen:
    sys.exit(3)  # the chart is not up yet
print('main window %dx%d at %d,%d with %d colours' % (w, h, x, y, len(seen)))
save_png(screen, sys.argv[1])
PY
# The smallest visible window of the program (called Morvane, or a font's
# name and Morvane): a message over the main window, or the main window.
smallest_window() {
  local best="" area="" id
  for id in $(xdotool search --onlyvisible --name '(^| - )Morvane$' 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ -z "$area" ] || [ $((WIDTH * HEIGHT)) -lt "$area" ]; then best=$id area=$((WIDTH * HEIGHT)); fi
  done
  echo "$best"
}
export E2E_SCRIPTS=$(dirname "$0")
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
  # Return on the message closes it; the program goes on.
  press "$message" Return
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
xdotool windowactivate --sync "$window" 2>/dev/null || true
press "$window" alt+f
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
