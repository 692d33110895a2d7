#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): a type designer's
# session on a Type 1 font in the real program, driven by mouse and keyboard.
#   1. The font (a copy, its AFM beside it) opens; a double click on "o" in
#      the chart opens its glyph window; the top node is dragged up, a
#      horizontal hint is pulled out of the ruler (Ctrl held), Remove Overlap
#      runs, two Undos take back Remove Overlap and the hint, one Redo brings
#      the hint again. The metrics window shows "hoho": the left side bearing
#      of "o" is typed 20 units larger into its bar, and the kerning of "ho"
#      is dragged. The font is saved as .pfb (with its AFM) and as .ttf.
#   2. The program opens each saved file again; designer_check.py checks the
#      files with FreeType and fontTools against the values set here.
# Screenshots stay in the output folder (*.png) for a person to look at.
#   designer_type1.sh PROGRAM FONT.pfb OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
afm="${font%.*}.afm"
[ -f "$afm" ] || fail "the font's AFM is needed beside it"
cp "$afm" "$out/"
started=$(date +%s)

# ---- Session 1 ---------------------------------------------------------------

open_glyph_from_chart "$program" "$font" 111
keys() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }
outline() { screen outline "$out/chart.xwd" "$1" "$part"; }
# A drag in small steps; the pointer rests a moment at both ends.
drag() {  # drag X0 Y0 X1 Y1
  local i
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}

# The outline of "o" on the screen gives the view's scale: its top lies at
# 448 units, its bottom at -11 (the font's own figures).
shot before
read -r nx ny bottom < <(outline "$out/before.xwd") || fail "no outline of o in the glyph window"
# The top and bottom nodes' marks reach 2 pixels beyond the outline.
ny=$((ny + 2)) bottom=$((bottom - 2))
units_per_pixel=$(awk -v t="$ny" -v b="$bottom" 'BEGIN { printf "%.4f", (448 - -11) / (b - t) }')
design_y() { awk -v p="$1" -v t="$ny" -v u="$units_per_pixel" 'BEGIN { v = 448 - (p - t) * u; printf "%d", v < 0 ? v - 0.5 : v + 0.5 }'; }
echo "o: top node at $nx,$ny, bottom at $bottom; $units_per_pixel units a pixel"

# View > Hints (Ctrl+Shift+H): the glyph's hints show, and new ones can be
# pulled out of the ruler.
keys ctrl+shift+h
wait_for_view before hints-shown "$part" || fail "View > Hints showed nothing"

# 1. The top node dragged 30 pixels up.
drag "$nx" "$ny" "$nx" $((ny - 30))
wait_for_view hints-shown dragged "$part" || fail "the node drag changed nothing"
read -r _ dragged_top dragged_bottom < <(outline "$out/dragged.xwd")
dragged_top=$((dragged_top + 2)) dragged_bottom=$((dragged_bottom - 2))
[ $((ny - dragged_top)) -ge 25 ] || fail "the drag did not move the top node up ($ny -> $dragged_top)"
[ "$dragged_bottom" -eq "$bottom" ] || fail "the drag moved the bottom ($bottom -> $dragged_bottom)"
node_dy=$(awk -v u="$units_per_pixel" 'BEGIN { printf "%d", 30 * u + 0.5 }')
echo "the top node went up to $dragged_top, about $node_dy units"

# 2. A horizontal hint out of the top ruler, Ctrl held, dropped with its
#    upper edge a third of the way down the bowl.
ruler_y=$((wy + 117))
hint_px=$((ny + (bottom - ny) / 3))
hint_top=$(design_y "$hint_px")
xdotool keydown ctrl
drag $((nx - 60)) "$ruler_y" $((nx - 60)) "$hint_px"
xdotool keyup ctrl
band="$((wx + 45)),$((hint_px - 4)),100,9"
wait_for_view dragged hinted "$band" || fail "no hint came out of the ruler"
echo "a hint came out of the ruler, its upper edge at about $hint_top"

# 3. Remove Overlap (Shift+F10).
keys shift+F10
sleep 1.5
shot overlap-removed

# 4. Undo twice, Redo once. Each command is one Undo, Remove Overlap too
#    though it finds nothing to merge in "o": the first Undo takes it back,
#    the second the hint, and Redo brings the hint again; the node drag
#    stays throughout. The hint shows in a band across the canvas left of
#    the glyph.
has_hint() { screen differ "$out/dragged.xwd" "$out/$1.xwd" "$band"; }
top_of() { local t; read -r _ t _ < <(outline "$out/$1.xwd"); echo $((t + 2)); }
keys ctrl+z
sleep 1
shot undo1
has_hint undo1 || fail "the first Undo took the hint away (it should take back Remove Overlap)"
keys ctrl+z
wait_for_view undo1 undo2 "$band" || fail "the second Undo did not take the hint away"
[ "$(top_of undo2)" -eq "$dragged_top" ] || fail "two Undos took the node drag back too"
keys ctrl+y
wait_for_view undo2 redo "$band" || fail "Redo did not bring the hint back"
[ "$(top_of redo)" -eq "$dragged_top" ] || fail "the node drag is gone after the Redo"
echo "two Undos and a Redo: the node drag and the hint stay, Remove Overlap is undone"

# ---- The metrics window -------------------------------------------------------

# Window > Metrics on "hoho" in the Metrics mode.
xdotool windowfocus --sync "$window" 2>/dev/null || true
open_metrics_window hoho m
for _ in $(seq 1 20); do
  shot metrics-mode
  read -r -a marks <<<"$(metrics ticks "$out/metrics-mode.xwd" "$left" "$top" "$right")"
  [ "${#marks[@]}" -eq 3 ] && break
  sleep 0.5
done
[ "${#marks[@]}" -eq 3 ] || fail "hoho does not show four glyphs: marks at ${marks[*]}"
echo "glyphs after the first at ${marks[*]}"

# Ctrl and a click on the first "o" make it current and put the keyboard in
# the left side bearing field with its text selected; 28 (the AFM's) + 20
# is typed and taken with Enter.
lsb0=$(awk '$1 == "C" && / N o ;/ { for (i = 1; i <= NF; i++) if ($i == "B") print $(i + 1) }' "$afm")
lsb1=$((lsb0 + 20))
ox=$(((marks[0] + marks[1]) / 2))
oy=$((top + 100))
xdotool keydown ctrl
xdotool mousemove "$ox" "$oy" click 1
xdotool keyup ctrl
sleep 0.5
shot metrics-current
xdotool type --delay 80 "$lsb1"
xdotool key Return
wait_for_view metrics-current metrics-lsb "$left,$top,$((right - left)),14" || fail "typing the left side bearing changed nothing"
read -r -a marks_lsb <<<"$(metrics ticks "$out/metrics-lsb.xwd" "$left" "$top" "$right")"
[ "${marks_lsb[1]}" -gt "${marks[1]}" ] || fail "the wider left side bearing did not push the next glyph right (${marks[*]} -> ${marks_lsb[*]})"
echo "left side bearing of o: $lsb0 -> $lsb1; the glyphs after it now at ${marks_lsb[*]}"

# The Kerning mode: a click on the first "o" makes h-o the pair, and o is
# dragged 12 pixels to the left.
choose_metrics_mode k
shot kerning-mode
read -r -a marks <<<"$(metrics ticks "$out/kerning-mode.xwd" "$left" "$top" "$right")"
ox=$(((marks[0] + marks[1]) / 2))
drag_kerning "$ox" "$oy"
# o's origin lay at marks[0] - left pixels, h's advance (556 units, the
# AFM's 555.55556 rounded) at the pane's scale: 12 pixels less are about
# that many units of kerning.
h_advance=$(awk '$1 == "C" && / N h ;/ { for (i = 1; i <= NF; i++) if ($i == "WX") printf "%d", $(i + 1) + 0.5 }' "$afm")
kern=$(/usr/bin/python3 -c "
x = ${marks[0]} - $left; s = x / $h_advance
print(round((x - 12) / s) - $h_advance)")
echo "h o kerned by about $kern units"

# ---- Saved as .pfb with its AFM, and as .ttf -----------------------------------

mkdir -p "$out/saved"
save_font_as "$out/saved/session.pfb"
for _ in $(seq 1 50); do [ -s "$out/saved/session.afm" ] && break; sleep 0.2; done
[ -s "$out/saved/session.afm" ] || fail "no AFM was written beside the .pfb"
save_font_as "$out/saved/session.ttf"
shot saved

quit_program() {  # File > Exit; the font is saved, so nothing is asked
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { shot not-ended; fail "the program did not end: $1"; }
  wait "$pid" || fail "the program ended with a failure: $1"
}
quit_program "after the session"

# ---- Session 2: each saved file opened again ------------------------------------

reopen() {  # reopen FILE NAME: the chart shows and no message comes
  "$program" -nologo "$1" >>"$out/program.log" 2>&1 &
  pid=$!
  find_main_window "$pid"
  [ -n "$window" ] || fail "$1 did not open again"
  local shown=""
  for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
    sleep 1
    shot "$2"
    shown=$(screen chart "$out/$2.xwd" || true)
    [ -n "$shown" ] && break
  done
  [ -n "$shown" ] || fail "no chart for $1"
  # A message box is a window named after the program alone.
  [ -z "$(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null || true)" ] || fail "a message came when $1 opened"
  quit_program "$1"
}
reopen "$out/saved/session.pfb" reopened-pfb
reopen "$out/saved/session.ttf" reopened-ttf
trap - EXIT

/usr/bin/python3 "$here/designer_check.py" \
  --font "$out/$(basename "$font")" --afm "$afm" \
  --pfb "$out/saved/session.pfb" --saved-afm "$out/saved/session.afm" --ttf "$out/saved/session.ttf" \
  --node-dy "$node_dy" --hint-top "$hint_top" --lsb-delta 20 --kern "$kern" ||
  fail "the saved files do not hold the session"
rm -f "$out"/*.xwd
echo "the session took $(($(date +%s) - started)) s"
