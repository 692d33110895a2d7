#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): in the real
# program the empty "space" of a Type 1 font is opened in the glyph window,
# the Contour tool is chosen (Alt+3) and a freehand stroke is drawn with the
# mouse; the font is saved as .pfb, t1disasm (t1utils) finds the new contour
# in the saved "space", and the saved font opened again shows it in the
# glyph window. The screens stay as .png files.
#   freehand.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
command -v t1disasm >/dev/null || fail "t1disasm (t1utils) is needed"

mkdir -p "$out/fonts"
cp "$font" "$out/fonts/"
for metrics in "${font%.*}.afm" "${font%.*}.pfm"; do [ -f "$metrics" ] && cp "$metrics" "$out/fonts/"; done

start() {  # start FONT: the program on the font, its chart up; $pid, $window, $cx, $cy
  "$program" -nologo "$1" >>"$out/program.log" 2>&1 &
  pid=$!
  find_main_window "$pid"
  [ -n "$window" ] || fail "no main window for $1"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  local chart=""
  for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
    sleep 1
    xwd -root -silent -out "$out/chart.xwd"
    chart=$(screen chart "$out/chart.xwd" || true)
    [ -n "$chart" ] && break
  done
  [ -n "$chart" ] || fail "the chart did not appear"
  read -r cx cy _ _ <<<"$chart"
}
keys() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }
open_space() {  # the chart's slot 32 opened in the glyph window
  xdotool mousemove $((cx + 8)) $((cy + 8)) click 1
  sleep 0.5
  keys ctrl+Home
  xdotool key --repeat 32 --delay 15 Right
  xdotool key Return
  sleep 3
}
# Ink in a part of the glyph window's canvas: pixels neither white nor the
# grey of the grid and the metric lines (the new contour shows red while
# selected, black after), and not on the empty glyph's screen.
cat >"$out/ink.py" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen import Dump
base, now = Dump(sys.argv[2]), Dump(sys.argv[3])
x0, y0, x1, y1 = map(int, sys.argv[4].split(','))
n = 0
for y in range(y0, y1):
    for x in range(x0, x1):
        r, g, b = now.rgb(x, y)
        if not (r == g == b and r >= 100) and now.rgb(x, y) != base.rgb(x, y):
            n += 1
print(n)
PY

trap 'kill "$pid" 2>/dev/null || true' EXIT
start "$out/fonts/$(basename "$font")"
read -r wx wy ww wh < <(xdotool getwindowgeometry "$window" |
  awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }')
open_space
shot before
# The middle of the glyph window, which takes the left three fifths of the
# frame's client area below its tool bar.
mx=$((wx + ww * 3 / 10)) my=$((wy + wh / 2))
area="$((mx - 150)),$((my - 120)),$((mx + 150)),$((my + 120))"
ink() { /usr/bin/python3 "$out/ink.py" "$here" "$out/before.xwd" "$1" "$area"; }

# The Contour tool, and a stroke: a bow from left to right and back below.
keys alt+3
sleep 0.5
xdotool mousemove $((mx - 100)) "$my"
sleep 0.3
xdotool mousedown 1
for a in $(seq 0 10 360); do
  x=$(awk -v a="$a" -v m="$mx" 'BEGIN { printf "%d", m - 100 * cos(a * 3.14159265 / 180) }')
  y=$(awk -v a="$a" -v m="$my" 'BEGIN { printf "%d", m - 60 * sin(a * 3.14159265 / 180) }')
  xdotool mousemove "$x" "$y"
  sleep 0.03
done
xdotool mousemove $((mx - 95)) $((my + 5))
sleep 0.3
xdotool mouseup 1
sleep 1
shot drawn
drawn=$(ink "$out/drawn.xwd")
echo "ink of the drawn contour: $drawn pixels"
[ "$drawn" -ge 200 ] || fail "the stroke left no contour"

# Save Font As, a .pfb; a question on the way is answered with Enter.
saved="$out/space-drawn.pfb"
save_font_as "$saved"

# t1disasm: the space had no contour, the saved one has a closed one of curves.
space_ops() { t1disasm "$1" | awk '/^\/space /,/endchar/' | grep -Eo 'r?r?curveto|[hv]?[hv]curveto|[rhv]?moveto|closepath' | sort | uniq -c | tr '\n' ' '; }
echo "t1disasm /space in the font read: $(space_ops "$out/fonts/$(basename "$font")")"
echo "t1disasm /space in the font saved: $(space_ops "$saved")"
t1disasm "$out/fonts/$(basename "$font")" | awk '/^\/space /,/endchar/' | grep -q closepath && fail "the space had a contour before"
t1disasm "$saved" | awk '/^\/space /,/endchar/' | grep -q closepath || fail "the saved space has no contour"
t1disasm "$saved" | awk '/^\/space /,/endchar/' | grep -Eq 'curveto' || fail "the saved space has no curves"

# The saved font opened again: its space shows the contour.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
start "$saved"
open_space
shot reopened
again=$(ink "$out/reopened.xwd")
echo "ink of the reopened contour: $again pixels"
[ "$again" -ge 200 ] || fail "the reopened space shows no contour"
