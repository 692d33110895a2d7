#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh), what a new user
# meets first: the program started with no font, the tool bar's Open button
# opens one through the file dialog, the mouse wheel scrolls the chart, the
# menus are shown, and the chart closed before the program ends comes back
# at its normal size at the next start. Screenshots stay in the output
# folder (*.png) for a person to look at.
#   firststart.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
cp "$font" "$out/$(basename "$font")"
font="$out/$(basename "$font")"
profile="$XDG_CONFIG_HOME/Morvane/Morvane.ini"

# Keys go to the focused window: the main window takes the focus first (a
# closed dialog leaves no window focused, as there is no window manager).
keys() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key "$@"
}

pid=""
start() {  # start ARGUMENTS...: the program, and its main window in $window
  "$program" -nologo "$@" >>"$out/program.log" 2>&1 &
  pid=$!
  find_main_window "$pid"
  [ -n "$window" ] || fail "no main window"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}
finish() { [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; }
trap finish EXIT
quit() {  # File > Exit; nothing is modified, so nothing is asked
  keys alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end"
  wait "$pid" || fail "the program ended with $?"
  pid=""
}
wait_for_chart() {  # the chart's cells in $chart ("X Y W H")
  chart=""
  for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
    sleep 1
    xwd -root -silent -out "$out/wait.xwd"
    chart=$(screen chart "$out/wait.xwd" || true)
    [ -n "$chart" ] && return 0
  done
  return 1
}

# 1. First start, no font: the tool bar's Open button (the second one) opens
#    the file dialog at once, without a menu opened before.
start
sleep 1
shot first-start
read -r wx wy < <(xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
# The tool bar lies under the menu bar; its buttons are about 25 pixels
# apart, the first one 25 pixels from the left.
xdotool mousemove $((wx + 50)) $((wy + 34)) click 1
window_named dialog '^Open$'
[ -n "$dialog" ] || { shot no-dialog; fail "the tool bar's Open did not open the file dialog"; }
# Windows of their own (the dialog, menus) are taken by themselves: the
# screen's dump shows them black.
xwd -id "$dialog" -silent -out "$out/open-dialog.xwd"
screen png "$out/open-dialog.xwd" "$out/open-dialog.png"
# Keys typed while the name field's completion list comes up can be lost
# on a busy machine: a name that was not found (the dialog stays, with a
# message) is typed again.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key ctrl+a
  xdotool type --delay 40 "$font"
  xdotool key Return
  for _ in $(seq 1 25); do
    [ -z "$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null || true)" ] && break 2
    sleep 0.2
  done
  shot open-retyped
  xdotool key Return
  sleep 0.5
done
wait_for_chart || { shot no-chart; fail "the chosen font's chart did not appear"; }
title=$(xdotool getwindowname "$window")
case "$title" in "$(basename "$font")"*" - Morvane") ;; *) fail "the title '$title' does not name the font" ;; esac
shot opened
echo "opened through the tool bar: '$title', chart cells at $chart"

# 2. The wheel over the chart scrolls its cells.
read -r cx cy cw ch <<<"$chart"
xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
sleep 0.3
xwd -root -silent -out "$out/before-wheel.xwd"
xdotool click --repeat 3 --delay 100 5
sleep 1
shot wheel
screen differ "$out/before-wheel.xwd" "$out/wheel.xwd" "$cx,$cy,$cw,$ch" || fail "the wheel did not scroll the chart"
echo "the wheel scrolled the chart"

# 3. The menus as the user sees them.
for key in f w h; do
  keys "alt+$key"
  sleep 1
  for id in $(xdotool search --onlyvisible --classname morvane); do
    [ "$id" != "$window" ] && xwd -id "$id" -silent -out "$out/menu-$key.xwd" || true
  done
  [ -f "$out/menu-$key.xwd" ] || fail "Alt+$key opened no menu"
  screen png "$out/menu-$key.xwd" "$out/menu-$key.png"
  xdotool key Escape
  sleep 0.3
done

# 4. The chart closed (Window > Font, which closes the chart as its close
#    box does: it is minimised), then the program ended: its placement keeps
#    its normal size.
keys alt+w
sleep 0.5
xdotool key f
sleep 1
shot chart-closed
screen chart "$out/chart-closed.xwd" >/dev/null && fail "Window > Font did not close the chart"
quit
width=$(sed -n '/^\[FontChart\]/,/^\[/ s/^WindowWidth=//p' "$profile")
height=$(sed -n '/^\[FontChart\]/,/^\[/ s/^WindowHeight=//p' "$profile")
echo "the chart's placement: ${width:-none} x ${height:-none}"
[ -z "$height" ] || [ "$height" -gt 100 ] || fail "the chart's placement is a title bar: $width x $height"

# 5. Started again with the font: the chart shows its cells.
start "$font"
wait_for_chart || { shot restarted; fail "after the restart the chart is not shown at its normal size"; }
shot restarted
echo "restarted: chart cells at $chart"
quit
rm -f "$out"/*.xwd
trap - EXIT
cat "$out/program.log"
