#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb-run): the real program on
# a font; the glyph window of "a" opened from the chart, Ctrl+9 shows the
# transform frame around the glyph, a drag inside the frame moves the glyph,
# Escape takes the move back and ends the tool. Screenshots stay in the
# output folder (*.png) for a person to look at.
#   transform.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
source "$(dirname "$0")/e2e_common.sh"
open_glyph_from_chart "$program" "$font" 97

# 1. Ctrl+9: the frame with its handles comes round the glyph.
xdotool key ctrl+9
sleep 1
shot frame
screen differ "$out/glyph.xwd" "$out/frame.xwd" "$part" || fail "no transform frame"
echo "the transform frame is shown"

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
sleep 1
shot moved
screen differ "$out/frame.xwd" "$out/moved.xwd" "$part" || fail "the drag did not move the glyph"
echo "the drag moved the glyph"

# 3. Escape undoes the move and ends the tool: the view is as before Ctrl+9.
xdotool key Escape
sleep 1
shot cancelled
screen differ "$out/glyph.xwd" "$out/cancelled.xwd" "$part" && fail "Escape did not restore the glyph and end the tool"
echo "Escape restored the glyph"

# The font is changed (and changed back) now: the program is stopped rather
# than asked to quit, which would ask whether to save.
kill "$pid"
wait "$pid" 2>/dev/null || true
rm -f "$out"/*.xwd
echo "done"
