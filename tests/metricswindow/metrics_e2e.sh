#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the real program on
# a Type 1 font opens the metrics window, shows "AVATAR" in the Kerning mode,
# the kerning of "AV" is dragged with the mouse, the font is saved as .pfb
# with its AFM, and the AFM read back by fontTools has the dragged value.
# Screenshots stay in the output folder (*.png) for a person to look at.
#   metrics_e2e.sh PROGRAM FONT.pfb OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../app/e2e_common.sh"
cp "$font" "${font%.*}.afm" "$out/"
font="$out/$(basename "$font")"
metrics() { /usr/bin/python3 "$here/metrics_e2e.py" "$@"; }

"$program" -nologo "$font" >"$out/program.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT
find_main_window "$pid"
[ -n "$window" ] || fail "no main window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  xwd -root -silent -out "$out/wait.xwd"
  screen chart "$out/wait.xwd" >/dev/null && break
done

open_metrics_window

# The sample text (the third control of the bar above the pane), then the
# Kerning mode from the mode list (its first control): typing "k" chooses it.
xdotool mousemove $((left + 220)) $((top - 16)) click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 30 AVATAR
sleep 0.5
metrics_mode k
shot kerning-mode
read -r -a marks <<<"$(metrics ticks "$out/kerning-mode.xwd" "$left" "$top" "$right")"
[ "${#marks[@]}" -eq 5 ] || fail "AVATAR does not show six glyphs: marks at ${marks[*]}"
echo "glyphs after the first at ${marks[*]}"

# A click on V makes A-V the pair; V is dragged 12 pixels to the left.
vx=$(((marks[0] + marks[1]) / 2))
vy=$((top + 100))
xdotool mousemove "$vx" "$vy" click 1
sleep 0.5
xdotool mousemove "$vx" "$vy" mousedown 1
sleep 0.2
for i in 1 2 3 4 5 6; do
  xdotool mousemove $((vx - 2 * i)) "$vy"
  sleep 0.1
done
shot kerning-drag
xdotool mouseup 1
sleep 0.5
shot kerning-dropped

# File > Save Font As, as .pfb: the AFM is written beside it.
mkdir -p "$out/saved"
xdotool key alt+f
sleep 0.5
xdotool key a
dialog=""
for _ in $(seq 1 50); do
  dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.2
done
[ -n "$dialog" ] || { shot no-dialog; fail "File > Save Font As opened no dialog"; }
# The dialog's name field takes the keys once the dialog is laid out.
sleep 1.5
# A window of its own shows black in the screen's dump: taken by itself.
xwd -id "$dialog" -silent -out "$out/save-dialog.xwd"
screen png "$out/save-dialog.xwd" "$out/save-dialog.png"
xdotool type --delay 20 "$out/saved/lmr10.pfb"
xdotool key Return
for _ in $(seq 1 100); do
  [ -s "$out/saved/lmr10.afm" ] && break
  sleep 0.2
done
sleep 1
shot saved
[ -s "$out/saved/lmr10.afm" ] || fail "no AFM was written beside the font"

# The pair before (the font's own AFM, whose fractional widths fontTools
# does not read) and after (the saved AFM, through fontTools).
before=$(awk '$1 == "KPX" && $2 == "A" && $3 == "V" { printf "%d", ($4 < 0 ? $4 - 0.5 : $4 + 0.5) }' "${font%.*}.afm")
after=$(metrics pair "$out/saved/lmr10.afm" A V)
# V's origin lay at marks[0] - left pixels, (750 + before) units; 12 pixels
# less are that many units fewer at the same scale.
expected=$(/usr/bin/python3 -c "
x = ${marks[0]} - $left; s = x / (750 + ($before))
print(round((x - 12) / s) - 750)")
echo "A V: before $before, after $after (fontTools), expected about $expected"
[ "$after" -lt "$before" ] || fail "the dragged kerning did not reach the AFM"
[ $((after - expected)) -le 3 ] && [ $((expected - after)) -le 3 ] || fail "A V is $after, not about $expected"

# File > Exit: the font is saved, so nothing is asked.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
trap - EXIT
status=0
wait "$pid" || status=$?
rm -f "$out"/*.xwd
cat "$out/program.log"
exit $status
