# Shared by the end-to-end scripts (sourced): the environment of a run under
# a virtual X server, and the search for the program's main window.
#   Needs: $out, the run's output folder (made empty first).

rm -rf "$out"; mkdir -p "$out"
export QT_QPA_PLATFORM=xcb
# libxkbcommon, reached by Qt's X11 back end, copies a keymap name with
# strndup from a buffer without a terminating zero; the strict check of the
# address sanitizer would stop the program there.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(dirname "${BASH_SOURCE[0]}")/endtoend.lsan:print_suppressions=0"
# The user's folders of this run: no profile, registration or cache of the
# person running the tests is touched.
for d in XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do mkdir -p "$out/$d"; chmod 700 "$out/$d"; export "$d=$out/$d"; done

# find_main_window PID [TITLE]: the main window's id in $window (empty when
# the program ended first or none came). Windows come and go while the
# program starts (the splash), so a search can meet one that is gone: ask
# again until the main window is there. Its title is the font's name and the
# program's; other windows (menus, the splash) are named after the program.
# TITLE, a pattern, stands in for that title where it differs.
find_main_window() {
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name "${2:- - Morvane\$}" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.2
  done
}

# The helpers of every script: screen (screen.py), shot NAME (the screen as
# NAME.xwd and NAME.png), fail TEXT (says why, shows the program's output and
# ends the script), and wait_for_view BASE NAME PART [same] (shots NAME until
# the part of the screen differs from the shot BASE, or with "same" equals
# it; exit 1 when that does not come in time).
e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
screen() { /usr/bin/python3 "$e2e_here/screen.py" "$@"; }
shot() {
  xwd -root -silent -out "$out/$1.xwd"
  # The screen's dump shows the program's windows of their own (tool panels,
  # dialogs, menus) black: each is taken by itself and laid over it.
  local id x y
  if [ -n "${pid:-}" ]; then
    for id in $(xdotool search --onlyvisible --classname morvane 2>/dev/null || true); do
      [ "$id" = "${window:-}" ] && continue
      read -r x y < <(xdotool getwindowgeometry "$id" 2>/dev/null |
        awk '/Position/ { split($2, p, ","); print p[1], p[2] }') || continue
      if [ -n "$x" ] && xwd -id "$id" -silent -out "$out/window.xwd" 2>/dev/null; then
        screen paste "$out/$1.xwd" "$out/window.xwd" "$x" "$y" || true
      fi
    done
    rm -f "$out/window.xwd"
  fi
  screen png "$out/$1.xwd" "$out/$1.png"
}
fail() { echo "$*"; cat "$out/program.log" 2>/dev/null || true; exit 1; }
# press WINDOW KEY...: the window takes the keyboard, then the keys are typed
# (keys sent to a window by id can go astray once the server has handed the
# same id to a window of an earlier run of the program); nothing when the
# window is gone. The window may close before a key's release reaches it,
# which xdotool reports as an error: callers check what the key did.
press() {
  local target=$1
  shift
  xdotool windowfocus --sync "$target" 2>/dev/null && xdotool key "$@" 2>/dev/null || true
}
# answer_open_dialog PATH [SHOT]: the file dialog "Open" that File > Open
# Font shows takes PATH (its picture as SHOT.png, when named); Return until it
# has gone, since the name's completion list, when it shows, takes the first.
answer_open_dialog() {
  local dialog=""
  window_named dialog '^Open$'
  [ -n "$dialog" ] || { shot "${2:-open}-no-dialog"; fail "File > Open Font showed no dialog"; }
  sleep 0.5
  if [ -n "${2:-}" ]; then
    xwd -id "$dialog" -silent -out "$out/$2.xwd" && screen png "$out/$2.xwd" "$out/$2.png"
  fi
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 10 "$1"
  for _ in 1 2 3 4 5; do
    [ -n "$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null || true)" ] || break
    press "$dialog" Return
    sleep 1
  done
}
# exit_program SHOT: File > Exit in the main window $window; the program must
# end, with status 0 (the shot SHOT when it does not end).
exit_program() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { shot "$1"; fail "the program did not end"; }
  trap - EXIT
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with $status"
}
wait_for_view() {
  local base=$1 name=$2 part=$3 want=${4:-differ}
  for _ in $(seq 1 60); do
    sleep 0.5
    shot "$name"
    if screen differ "$out/$base.xwd" "$out/$name.xwd" "$part"; then
      [ "$want" = differ ] && return 0
    else
      [ "$want" = same ] && return 0
    fi
  done
  return 1
}
# window_named VARIABLE PATTERN: waits (up to thirty seconds) for a visible
# window whose name matches and stores its id in the variable (empty when
# none came).
window_named() {
  local id=""
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  printf -v "$1" '%s' "$id"
}

# message_window: the id of a visible window named after the program alone
# (a message or question; the main window carries a font's name before it),
# or empty.
message_window() { xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null | head -n 1 || true; }
# message_gone: waits (up to five seconds) until no message window shows;
# false when one still does.
message_gone() {
  for _ in $(seq 1 50); do
    [ -z "$(message_window)" ] && return 0
    sleep 0.1
  done
  [ -z "$(message_window)" ]
}

# start_program PROGRAM [ARGUMENTS...]: starts the program (pid in $pid,
# stopped when the script ends, its output in program.log) and waits for its
# main window: $window, its geometry $wx $wy $ww $wh.
start_program() {
  "$@" >>"$out/program.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  find_main_window "$pid"
  [ -n "$window" ] || fail "no main window"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  read -r wx wy ww wh < <(xdotool getwindowgeometry "$window" |
    awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }')
}

# wait_for_chart: shots the screen as chart.png until the font's chart shows
# its cells; fails when it does not come.
wait_for_chart() {
  local until=$((SECONDS + ${MORVANE_E2E_WAIT:-120}))
  while [ "$SECONDS" -lt "$until" ]; do
    sleep 1
    shot chart
    screen chart "$out/chart.xwd" >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
  done
  fail "no chart"
}

# popup_window VARIABLE: waits (up to thirty seconds) for a visible window
# of the program other than its main window ($window), such as a menu, and
# stores its id in the variable (empty when none came).
popup_window() {
  local id found=""
  for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --classname morvane 2>/dev/null || true); do
      [ "$id" = "$window" ] || found=$id
    done
    [ -n "$found" ] && break
    sleep 0.2
  done
  printf -v "$1" '%s' "$found"
}

# open_glyph_from_chart PROGRAM FONT SLOT: starts the program on a copy of the
# font (pid in $pid, stopped when the script ends), waits for its chart and
# double-clicks the cell of the slot. Sets $window, its geometry $wx $wy $ww
# $wh, and $part, a rectangle of the glyph window's canvas; the screens
# chart.png and glyph.png stay in $out.
open_glyph_from_chart() {
  local program=$1 font="$out/$(basename "$2")" slot=$3 cell="" opened=0 ax ay
  cp "$2" "$font"
  start_program "$program" -nologo "$font"
  wait_for_chart
  cell=$(screen cell "$out/chart.xwd" "$slot" || true)
  [ -n "$cell" ] || fail "slot $slot is not in the chart"
  read -r ax ay <<<"$cell"
  # The glyph window takes the left part of the frame's client area.
  part="$((wx + 60)),$((wy + 160)),$((ww * 3 / 5 - 120)),$((wh - 260))"
  xdotool mousemove "$ax" "$ay" click --repeat 2 --delay 80 1
  for _ in $(seq 1 60); do
    sleep 0.5
    shot glyph
    if [ "$(screen colours "$out/glyph.xwd" "$part")" -ge 3 ]; then opened=1; break; fi
  done
  [ "$opened" -eq 1 ] || fail "no glyph window after the double click"
}

# save_font_as PATH: File > Save Font As to PATH in the program's main window
# ($window), questions on the way answered with Enter; fails when no file
# came. The dialog's own window is kept as save-dialog.png.
save_font_as() {
  local saved=$1 dialog=""
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key alt+f
  sleep 0.5
  xdotool key a
  for _ in $(seq 1 50); do
    dialog=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.2
  done
  [ -n "$dialog" ] || { shot no-dialog; fail "Save Font As opened no dialog"; }
  # Windows of their own are dumped by themselves (the screen shows them black).
  xwd -id "$dialog" -silent -out "$out/save-dialog.xwd" && screen png "$out/save-dialog.xwd" "$out/save-dialog.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool type --delay 20 "$saved"
  xdotool key Return
  for _ in $(seq 1 100); do
    [ -s "$saved" ] && break
    sleep 0.3
    for id in $(xdotool search --onlyvisible --name '^Morvane$' 2>/dev/null || true); do press "$id" Return; done
  done
  [ -s "$saved" ] || { shot not-saved; fail "the font was not saved"; }
  sleep 1
}

# The metrics window read off the screen (metrics_e2e.py: its pane, the
# marks of its band).
metrics() { /usr/bin/python3 "$e2e_here/../metricswindow/metrics_e2e.py" "$@"; }
# choose_metrics_mode KEY: the mode list (the first control of the metrics
# window's bar) opened and closed, then the key of the mode's first letter
# chooses it (p, m or k).
# The values of a mode may not fit beside the bar's fixed controls and go on
# a second row, which moves the pane down: it is found again ($left $top
# $right); the mode list stays at $bar_y.
choose_metrics_mode() {
  local pane=""
  xdotool mousemove $((left + 40)) "$bar_y" click 1
  sleep 0.5
  xdotool key Escape
  sleep 0.3
  xdotool key "$1"
  sleep 1
  xwd -root -silent -out "$out/wait.xwd"
  pane=$(metrics pane "$out/wait.xwd" || true)
  [ -n "$pane" ] && read -r left top right <<<"$pane"
  return 0
}
# open_metrics_window [TEXT [KEY]]: Window > Metrics in the program's main
# window ($window); its string pane is found by its band's separator line
# ($left $top $right), the sample text (the third control of the bar above
# the pane) becomes TEXT unless it is empty, and the mode is chosen with KEY
# when given. The screen metrics-opened.png stays.
open_metrics_window() {
  local pane=""
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key alt+w
  sleep 0.5
  xdotool key m
  for _ in $(seq 1 50); do
    sleep 0.3
    xwd -root -silent -out "$out/wait.xwd"
    pane=$(metrics pane "$out/wait.xwd" || true)
    [ -n "$pane" ] && break
  done
  [ -n "$pane" ] || { shot no-metrics; fail "Window > Metrics showed no metrics window"; }
  read -r left top right <<<"$pane"
  bar_y=$((top - 16))
  shot metrics-opened
  if [ -n "${1:-}" ]; then
    xdotool mousemove $((left + 220)) "$bar_y" click 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.5
  fi
  if [ -n "${2:-}" ]; then choose_metrics_mode "$2"; fi
  return 0
}
# drag_kerning X Y: in the Kerning mode a click on the glyph at X,Y makes it
# the right glyph of the current pair, which is then dragged 12 pixels to the
# left in steps. The screens kerning-drag.png and kerning-dropped.png stay.
drag_kerning() {
  local i
  xdotool mousemove "$1" "$2" click 1
  sleep 0.5
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 - 2 * i)) "$2"
    sleep 0.1
  done
  shot kerning-drag
  xdotool mouseup 1
  sleep 0.5
  shot kerning-dropped
}
