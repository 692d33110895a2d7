#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): in the real
# program a node selected in the glyph window (CTRL and a click on it) is
# moved by the x typed on the properties window's node page; a glyph of the
# chart is renamed on the Symbol page (the chart's context menu,
# Properties; a name typed, Enter), and the font saved holds the new name;
# then Del deletes that glyph from the chart.
# On each page it shows (node, glyph, Symbol) the properties window lies
# wholly inside the screen, whatever the screen's size (MORVANE_XVFB_SCREEN).
# Screenshots stay in the output folder (*.png) for a person to look at.
#   properties_e2e.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
cp "$font" "$out/$(basename "$font")"
font="$out/$(basename "$font")"

# inside_screen PAGE: the properties window ($properties) lies wholly inside
# the screen.
inside_screen() {
  local sw sh x y w h
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  read -r x y w h < <(xdotool getwindowgeometry "$properties" |
    awk '/Position/ { split($2, p, ",") } /Geometry/ { split($2, g, "x") } END { print p[1], p[2], g[1], g[2] }')
  echo "$1 page: the properties window at $x,$y, $w x $h, on a $sw x $sh screen"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] ||
    { shot "off-screen-$1"; fail "the properties window reaches past the screen on the $1 page"; }
}

"$program" -nologo "$font" >>"$out/program.log" 2>&1 &
pid=$!
finish() { kill "$pid" 2>/dev/null || true; }
trap finish EXIT
find_main_window "$pid"
[ -n "$window" ] || fail "no main window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
chart=""
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  xwd -root -silent -out "$out/wait.xwd"
  chart=$(screen chart "$out/wait.xwd" || true)
  [ -n "$chart" ] && break
done
[ -n "$chart" ] || fail "the chart did not appear"
read -r cx cy cw ch <<<"$chart"

# The glyph window on slot 66 ("B"), opened by a double click on its cell.
read -r bx by <<<"$(screen cell "$out/wait.xwd" 66)"
xdotool mousemove "$bx" "$by" click --repeat 2 --delay 80 1
# The nodes are the dots of the outline: 3 x 3 dark pixels, in the
# left part of the screen where the glyph window opens.
dots() {
  /usr/bin/python3 - "$1" <<'PY'
import os, sys
sys.path.insert(0, os.environ['E2E_SCRIPTS'])
from screen import Dump
dump = Dump(sys.argv[1])
black = lambda x, y: max(dump.rgb(x, y)) < 64
found = []
for y in range(140, min(dump.height, 700) - 2):
    for x in range(40, min(dump.width, 590) - 2):
        if all(black(x + i, y + j) for i in range(3) for j in range(3)):
            if not any(abs(x - fx) < 6 and abs(y - fy) < 6 for fx, fy in found):
                found.append((x, y))
# The top right node: the highest dots, the rightmost of them.
if found:
    top = min(y for _, y in found)
    x, y = max((x, y) for x, y in found if y - top < 4)
    print(x + 1, y + 1, len(found))
PY
}
export E2E_SCRIPTS=$here
node=""
for _ in $(seq 1 60); do
  sleep 0.5
  shot glyph-window
  node=$(dots "$out/glyph-window.xwd")
  [ -n "$node" ] && break
done
[ -n "$node" ] || fail "no glyph window with an outline after the double click"
read -r nx ny ncount <<<"$node"
echo "glyph window open: $ncount nodes, the top right one at $nx,$ny"
xdotool mousemove "$nx" "$ny"
xdotool keydown ctrl click 1 keyup ctrl
window_named properties '^Properties$'
[ -n "$properties" ] || { shot no-node-page; fail "CTRL and a click on a node did not show the properties window"; }
sleep 0.5
shot node-page
inside_screen node
# The x field is the node page's first: the node (at x 487 in "B") goes
# to 750.
xdotool windowfocus --sync "$properties" 2>/dev/null || true
xdotool key Tab ctrl+a
xdotool type --delay 50 "750"
xdotool key Return
sleep 1
shot node-moved
moved=$(dots "$out/node-moved.xwd")
read -r mx my _ <<<"$moved"
echo "after the x typed the top right node is at $mx,$my"
[ "$my" -ge $((ny - 2)) ] && [ "$my" -le $((ny + 2)) ] || fail "the node left its height"
[ "$mx" -gt $((nx + 100)) ] || fail "the node did not move right on the canvas"

# The glyph window's Properties (Alt+Enter) shows the glyph page; Enter
# hides the window again.
press "$window" alt+Return
window_named properties '^Properties$'
[ -n "$properties" ] || { shot no-glyph-page; fail "Alt+Enter did not show the properties window"; }
sleep 0.5
shot glyph-page
inside_screen glyph
press "$properties" Return
for _ in $(seq 1 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Properties$' 2>/dev/null || true)" ] && break
  sleep 0.2
done

# The cell of slot 65 ("A"): the chart shows slot 0 first, cells in rows;
# the caption bands mark where cells and rows start.
read -r ax ay < <(/usr/bin/python3 - "$out/wait.xwd" "$cx" "$cy" "$cw" "$ch" <<'PY'
import os, sys
sys.path.insert(0, os.environ['E2E_SCRIPTS'])
from screen import Dump, CAPTION_COLOURS
dump = Dump(sys.argv[1])
cx, cy, cw, ch = map(int, sys.argv[2:])
def starts(points):
    found, last = [], False
    for x, y in points:
        on = dump.rgb(x, y) in CAPTION_COLOURS
        if on and not last:
            found.append((x, y))
        last = on
    return found
# Along the caption bands' top line, and down their left edge: the pitch of
# the cells and of the rows.
columns = [x for x, _ in starts([(x, cy) for x in range(cx, cx + cw)])]
rows = [y for _, y in starts([(cx, y) for y in range(cy, cy + ch)])]
pitch = rows[1] - rows[0]
slot = 65
column, row = slot % len(columns), slot // len(columns)
print(columns[column] + 8, rows[0] + row * pitch + 20)
PY
)
# Its glyph selected, the chart's context menu's Properties shows it on the
# Symbol page.
xdotool mousemove "$ax" "$ay" click 1
sleep 0.5
xdotool mousemove "$ax" "$ay" click 3
sleep 0.5
xdotool key o
window_named properties '^Properties$'
[ -n "$properties" ] || { shot no-properties; fail "the properties window did not appear"; }
sleep 0.5
shot symbol-page
inside_screen symbol
# The name field is the page's first: typed into, then Enter applies the
# page and hides the window.
xdotool windowfocus --sync "$properties" 2>/dev/null || true
xdotool key Tab
xdotool key ctrl+a
xdotool type --delay 50 "Renamed"
sleep 0.3
shot name-typed
xdotool key Return
for _ in $(seq 1 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Properties$' 2>/dev/null || true)" ] && break
  sleep 0.2
done
[ -z "$(xdotool search --onlyvisible --name '^Properties$' 2>/dev/null || true)" ] || fail "Enter did not hide the properties window"
sleep 0.5
shot renamed

# File > Save writes the font with the glyph's new name.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+s
for _ in $(seq 1 100); do
  grep -q 'Renamed' "$font" 2>/dev/null && break
  sleep 0.2
done
grep -q 'Renamed' "$font" || { shot not-saved; fail "the saved font does not hold the new name"; }
echo "renamed on the Symbol page and saved"

# Del in the chart asks, and Yes deletes the glyph of slot 67 ("C"): its
# cell shows the empty slot at once (no white picture left), and the font
# saved then is smaller.
white_in_cell() {
  local x y
  read -r x y <<<"$(screen cell "$out/$1.xwd" 67)"
  screen count "$out/$1.xwd" "$((x - 10)),$((y - 10)),20,20" 255,255,255
}
shot renamed-saved
read -r gx gy <<<"$(screen cell "$out/renamed-saved.xwd" 67)"
xdotool mousemove "$gx" "$gy" click 1
sleep 0.5
shot before-delete
[ "$(white_in_cell before-delete)" -gt 0 ] || fail "the cell of the glyph to delete shows no picture"
saved_size=$(stat -c %s "$font")
xdotool key Delete
window_named question '^Morvane$'
[ -n "$question" ] || { shot no-delete-question; fail "Del in the chart asked nothing"; }
sleep 0.3
shot delete-question
# Yes: the question's default button is No, so the focus goes back to Yes
# and Space presses it.
press "$question" shift+Tab space
message_gone || { shot unanswered; fail "the question was not answered"; }
# Under load the screen may still show the question box for a moment after
# it is gone: the cell is looked at again until then, with nothing else done.
for _ in $(seq 1 40); do
  shot deleted
  [ "$(white_in_cell deleted)" -eq 0 ] && break
  sleep 0.25
done
[ "$(white_in_cell deleted)" -eq 0 ] || fail "the cell of the deleted glyph still shows a picture"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key ctrl+s
for _ in $(seq 1 100); do
  [ "$(stat -c %s "$font")" -lt "$saved_size" ] && break
  sleep 0.2
done
[ "$(stat -c %s "$font")" -lt "$saved_size" ] || fail "the font saved after Del is not smaller"
echo "deleted from the chart with Del: the cell shows the empty slot, the font saved lacks the glyph"

xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
trap - EXIT
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
