#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the real program on
# a font; a double click on the chart's "a" opens its glyph window, the key
# of the next glyph shows "b", the zoom box's "200%" changes the view, the
# wheel scrolls it and Ctrl with the wheel zooms it, and closing the window
# takes it away. Screenshots stay in the output folder
# (*.png) for a person to look at.
#   glyphwindow.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
source "$(dirname "$0")/e2e_common.sh"
cp "$font" "$out/$(basename "$font")"
font="$out/$(basename "$font")"

"$program" -nologo "$font" >"$out/program.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT
find_main_window "$pid"
[ -n "$window" ] || fail "no main window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
read -r wx wy ww wh < <(xdotool getwindowgeometry "$window" |
  awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }')

# The chart is up when its cells show; then "a" (slot 97) is found.
cell=""
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  shot chart
  cell=$(screen cell "$out/chart.xwd" 97 || true)
  [ -n "$cell" ] && break
done
[ -n "$cell" ] || fail "no chart"
read -r ax ay <<<"$cell"
# The glyph window takes the left part of the frame's client area: the part
# of the screen checked below lies inside it, below its tool bar.
part="$((wx + 60)),$((wy + 160)),$((ww * 3 / 5 - 120)),$((wh - 260))"
[ "$(screen colours "$out/chart.xwd" "$part")" -le 2 ] || fail "the glyph window's place is not empty before"

# 1. A double click on "a" opens the glyph window with the glyph.
xdotool mousemove "$ax" "$ay" click --repeat 2 --delay 80 1
opened=0
for _ in $(seq 1 60); do
  sleep 0.5
  shot glyph-a
  if [ "$(screen colours "$out/glyph-a.xwd" "$part")" -ge 3 ]; then opened=1; break; fi
done
[ "$opened" -eq 1 ] || fail "no glyph window after the double click"
echo "glyph window opened by a double click at $ax,$ay"

# 2. The next glyph's key ("." or Ctrl+Right) shows "b".
xdotool key period
wait_for_view glyph-a glyph-b "$part" || fail "the next glyph did not change the view"
echo "the next glyph is shown"

# 3. The zoom box (the tool bar's first item) set to "200%" changes the view.
xdotool mousemove $((wx + 70)) $((wy + 95)) click 1
sleep 0.5
xdotool key Down Down Return
wait_for_view glyph-b zoom-200 "$part" || fail "the zoom preset did not change the view"
echo "the zoom preset changed the view"

# 3b. The wheel over the canvas scrolls the view down; Ctrl and the wheel
#     zoom it out a step about the pointer.
xdotool mousemove $((wx + ww * 3 / 10)) $((wy + wh / 2))
sleep 0.3
shot wheel-before
xdotool click 5
wait_for_view wheel-before wheel-scrolled "$part" || fail "the wheel did not scroll the view"
echo "the wheel scrolled the view"
xdotool keydown ctrl click 5 keyup ctrl
wait_for_view wheel-scrolled wheel-zoomed "$part" || fail "Ctrl and the wheel did not zoom the view"
echo "Ctrl and the wheel zoomed the view"

# 4. The close box of the window's title bar (at its right end, the window
#    ending 4 pixels short of three fifths of the client area) hides it: its
#    place is empty again.
xdotool mousemove $((wx + ww * 3 / 5 - 19)) $((wy + 69)) click 1
closed=0
for _ in $(seq 1 20); do
  sleep 0.5
  shot closed
  if [ "$(screen colours "$out/closed.xwd" "$part")" -le 2 ]; then closed=1; break; fi
done
[ "$closed" -eq 1 ] || fail "the glyph window did not close"
echo "the glyph window closed"

# File > Exit ends the program cleanly.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
wait "$pid" || fail "the program ended with $?"
rm -f "$out"/*.xwd
echo "done"
