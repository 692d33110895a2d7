#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the real program on
# a font, the glyph window of "a" opened from the chart; a guide dragged out
# of the horizontal ruler into the glyph and slanted, a guide pair out of the rulers'
# corner box and taken away again by one Undo, a measurement with the meter
# (Alt+4, its panel showing) and a node erased with the eraser (Alt+2),
# the font then saved as .pfb and read by FreeType: "a" has one node fewer.
# Screenshots stay in the output folder (*.png) for a person to look at.
#   linetools.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
source "$(dirname "$0")/e2e_common.sh"
open_glyph_from_chart "$program" "$font" 97

# The glyph window's rulers: the horizontal one along its top below the tool
# bar, the corner box at its left end; the canvas below and right of them.
ruler_y=$((wy + 117)) corner_x=$((wx + 18))
drag() {  # drag X0 Y0 X1 Y1: pressed at the first point, released at the second
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.3
  xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 ))
  sleep 0.3
  xdotool mousemove "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
  sleep 1
}

# 1. A guide out of the horizontal ruler, dropped in the glyph.
drag $((wx + 300)) "$ruler_y" $((wx + 300)) $((wy + 300))
shot guide
screen differ "$out/glyph.xwd" "$out/guide.xwd" "$part" || fail "no guide came out of the ruler"
echo "a guide came out of the ruler"

# 1b. The guide grabbed near the canvas's left edge slants about its right end.
xdotool mousemove $((wx + 36)) $((wy + 300)) mousedown 1
sleep 0.3
xdotool mousemove $((wx + 36)) $((wy + 280))
sleep 0.3
xdotool mousemove $((wx + 36)) $((wy + 260))
sleep 1
shot slanting
xdotool mouseup 1
sleep 1
shot slanted
screen differ "$out/guide.xwd" "$out/slanted.xwd" "$part" || fail "the guide did not slant"
echo "the guide slanted"
xdotool key ctrl+z
sleep 1
shot guide

# 2. A guide pair out of the corner box; one Undo takes both away.
drag "$corner_x" "$ruler_y" $((wx + 450)) $((wy + 250))
shot pair
screen differ "$out/guide.xwd" "$out/pair.xwd" "$part" || fail "no guide pair came out of the corner box"
echo "a guide pair came out of the corner box"
xdotool key ctrl+z
sleep 1
shot undone
screen differ "$out/guide.xwd" "$out/undone.xwd" "$part" && fail "one Undo did not take the pair away"
echo "one Undo took the pair away"

# 3. The meter: a measurement straight up beside the glyph; its panel shows.
xdotool key alt+4
sleep 1
shot meter-tool
panel=$(xdotool search --onlyvisible --name '^Meter$' 2>/dev/null | head -n 1 || true)
[ -n "$panel" ] || fail "the meter's panel did not open"
xdotool mousemove $((wx + 470)) $((wy + 560)) mousedown 1
sleep 0.3
xdotool mousemove $((wx + 470)) $((wy + 510))
sleep 0.3
xdotool mousemove $((wx + 470)) $((wy + 460))
sleep 1
shot measuring
xdotool mouseup 1
sleep 1
shot measured
screen differ "$out/meter-tool.xwd" "$out/measuring.xwd" "$part" || fail "the meter drew no measurement"
# The panel is a window of its own: dumped by itself.
xwd -id "$panel" -silent -out "$out/meter-panel.xwd" && screen png "$out/meter-panel.xwd" "$out/meter-panel.png"
screen differ "$out/undone.xwd" "$out/measured.xwd" "0,0,1280,900" || fail "the meter showed nothing"
echo "the meter measured"

# 4. The eraser: a click on the node at the top of the bowl deletes it.
xdotool key alt+2
sleep 1
shot eraser-tool
# The node nearest that place: the centre of the closest node mark (a 3 x 3
# square of the node colours), wherever the rulers' thickness put the glyph.
read -r ex ey < <(/usr/bin/python3 - "$e2e_here" "$out/eraser-tool.xwd" $((wx + 285)) $((wy + 351)) <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from screen import Dump
dump = Dump(sys.argv[2])
px, py = int(sys.argv[3]), int(sys.argv[4])
node = lambda x, y: dump.rgb(x, y) in ((0, 160, 0), (0, 0, 0))
marks = [(x + 1, y + 1) for y in range(py - 40, py + 40) for x in range(px - 40, px + 40)
         if all(node(x + i, y + j) for i in range(3) for j in range(3))]
print(*min(marks, key=lambda m: (m[0] - px) ** 2 + (m[1] - py) ** 2))
PY
)
xdotool mousemove "$ex" "$ey" click 1
sleep 1
shot erased
screen differ "$out/eraser-tool.xwd" "$out/erased.xwd" "$part" || fail "the eraser deleted nothing"
echo "the eraser deleted a node"

# 5. Saved as .pfb, FreeType reads "a" with one on-curve point fewer than
#    the font it came from, and the same contours.
save_font_as "$out/a-erased.pfb"
count() {  # count FONT: on-curve points and contours of "a", as FreeType reads them
  /usr/bin/python3 - "$1" <<'PY'
import sys, freetype
face = freetype.Face(sys.argv[1])
face.set_char_size(1000 * 64)
face.load_char('a', freetype.FT_LOAD_NO_SCALE)
outline = face.glyph.outline
print(sum(1 for t in outline.tags if t & 1), len(outline.contours))
PY
}
read -r on0 contours0 < <(count "$font")
read -r on1 contours1 < <(count "$out/a-erased.pfb")
echo "FreeType: a has $on0 on-curve points in $contours0 contours in the font read, $on1 in $contours1 in the font saved"
[ "$on1" -eq $((on0 - 1)) ] || fail "the saved a has not one node fewer"
[ "$contours1" -eq "$contours0" ] || fail "the saved a has other contours"
rm -f "$out"/*.xwd
echo "done"
