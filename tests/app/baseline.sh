#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): in the real
# program the baseline of "O" in a Type 1 font is dragged 40 pixels up in
# the glyph window, which moves the whole glyph down by that height; the
# font is saved as .pfb and t1disasm (t1utils) reads the saved "O": its top
# and its bottom are lower by the same amount. The screens stay as .png.
#   baseline.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
command -v t1disasm >/dev/null || fail "t1disasm (t1utils) is needed"
# The reader of t1disasm's "O" is that of the node-drag run (editnode.sh).
helper() { sed -n "/cat >\"\$out\/$1\" <<'PY'/,/^PY\$/p" "$here/editnode.sh" | sed '1d;$d' >"$out/$1"; }
mkdir -p "$out/fonts"
helper t1outline.py
outline() { screen outline "$out/chart.xwd" "$1"; }

cp "$font" "$out/fonts/"
start_program "$program" -nologo "$out/fonts/$(basename "$font")"
keys() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }
wait_for_chart
chart=$(screen chart "$out/chart.xwd")
read -r cx cy _ _ <<<"$chart"
xdotool mousemove $((cx + 8)) $((cy + 8)) click 1
sleep 0.5
keys ctrl+Home
xdotool key --repeat 79 --delay 15 Right
xdotool key Return
sleep 3
shot before
read -r nx top bottom < <(outline "$out/before.xwd")
read -r top0 bottom0 < <(/usr/bin/python3 "$out/t1outline.py" "$font" O)
# Pixels per unit from the outline's height on the screen and in the font;
# the baseline lies -bottom0 units above the lowest pixel. The press is 353
# units right of the top node: right of the outline, left of the advance.
read -r base px < <(awk -v t="$top" -v b="$bottom" -v t0="$top0" -v b0="$bottom0" -v nx="$nx" \
  'BEGIN { s = (b - t) / (t0 - b0); printf "%d %d\n", b + b0 * s + 0.5, nx + 353 * s + 0.5 }')
echo "O from $bottom to $top on the screen ($bottom0 to $top0 units); the baseline at row $base, pressed at $px"

xdotool mousemove "$px" "$base"
sleep 0.3
xdotool mousedown 1
for step in 5 10 15 20 25 30 35 40; do xdotool mousemove "$px" $((base - step)); sleep 0.05; done
sleep 0.3
shot dragging
xdotool mouseup 1
sleep 1
shot dropped
read -r _ top1px bottom1px < <(outline "$out/dropped.xwd")
echo "after the drop: top $top1px, bottom $bottom1px"
moved=$((bottom1px - bottom))
[ "$moved" -ge 30 ] && [ "$moved" -le 50 ] || fail "the glyph did not move down by the drag ($bottom -> $bottom1px)"
# Top and bottom move together, to the pixel the view's rounding allows.
apart=$((top1px - top - moved))
[ "${apart#-}" -le 1 ] || fail "top and bottom moved apart ($top -> $top1px, $bottom -> $bottom1px)"

saved="$out/O-baseline.pfb"
save_font_as "$saved"
read -r top1 bottom1 < <(/usr/bin/python3 "$out/t1outline.py" "$saved" O)
echo "t1disasm: O from $bottom0 to $top0 in the font read, from $bottom1 to $top1 in the font saved"
awk -v a="$top0" -v b="$top1" -v c="$bottom0" -v d="$bottom1" \
  'BEGIN { down = a - b; exit !(down > 40 && (c - d) - down < 2 && (c - d) - down > -2) }' \
  || fail "the saved O did not move down as a whole"
