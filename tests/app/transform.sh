#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the real program on
# a font; the glyph window of "a" opened from the chart, Ctrl+9 shows the
# transform frame around the glyph and the tool's panel with its OK and
# Cancel buttons, a drag inside the frame moves the glyph,
# Escape takes the move back and ends the tool. Screenshots stay in the
# output folder (*.png) for a person to look at.
#   transform.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
source "$(dirname "$0")/e2e_common.sh"
open_glyph_from_chart "$program" "$font" 97

# 1. Ctrl+9: the frame with its handles comes round the glyph.
xdotool key ctrl+9
wait_for_view glyph frame "$part" || fail "no transform frame"
echo "the transform frame is shown"
# The panel: a small window of its own named after the tool, showing its
# buttons (a face of more than two colours, as wide as two buttons).
window_named panel '^Transform$'
[ -n "$panel" ] || fail "no tool panel"
read -r pw ph < <(xdotool getwindowgeometry "$panel" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
xwd -id "$panel" -silent -out "$out/panel.xwd"
screen png "$out/panel.xwd" "$out/panel.png"
[ "$pw" -ge 100 ] && [ "$ph" -ge 20 ] || fail "the tool panel is $pw x $ph pixels"
[ "$(screen colours "$out/panel.xwd" "0,0,$pw,$ph")" -ge 3 ] || fail "the tool panel shows no controls"
shot frame
echo "the tool panel shows its buttons ($pw x $ph)"

# 2. A drag from the middle of the canvas (inside the frame round the
#    glyph, which the window fits in the middle) moves the glyph.
cx=$((wx + 60 + (ww * 3 / 5 - 120) / 2)) cy=$((wy + 160 + (wh - 260) / 2))
xdotool mousemove "$cx" "$cy" mousedown 1
sleep 0.3
xdotool mousemove $((cx + 20)) $((cy + 10))
sleep 0.3
xdotool mousemove $((cx + 40)) $((cy + 20))
sleep 0.3
xdotool mouseup 1
wait_for_view frame moved "$part" || fail "the drag did not move the glyph"
echo "the drag moved the glyph"

# 3. Escape undoes the move and ends the tool: the view is as before Ctrl+9.
xdotool key Escape
wait_for_view glyph cancelled "$part" same || fail "Escape did not restore the glyph and end the tool"
echo "Escape restored the glyph"

# The font is changed (and changed back) now: the program is stopped rather
# than asked to quit, which would ask whether to save.
kill "$pid"
wait "$pid" 2>/dev/null || true
rm -f "$out"/*.xwd
echo "done"
