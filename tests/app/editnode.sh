#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): in the real
# program a node of "O" in a Type 1 font is dragged with the mouse in the
# glyph window, the drag is undone and redone, the font is saved as .pfb and
# t1disasm (t1utils) reads the saved "O": its top now lies higher by what the
# node was dragged, its bottom where it was. The screens stay as .png files.
#   editnode.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
command -v t1disasm >/dev/null || fail "t1disasm (t1utils) is needed"

mkdir -p "$out/fonts"
cp "$font" "$out/fonts/"
for metrics in "${font%.*}.afm" "${font%.*}.pfm"; do [ -f "$metrics" ] && cp "$metrics" "$out/fonts/"; done
start_program "$program" -nologo "$out/fonts/$(basename "$font")"
keys() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }
wait_for_chart
chart=$(screen chart "$out/chart.xwd")
read -r cx cy cw ch <<<"$chart"

# The chart's first cell takes the focus; slot 79 ("O") is reached with the
# keys and Enter opens it in the glyph window.
xdotool mousemove $((cx + 8)) $((cy + 8)) click 1
sleep 0.5
keys ctrl+Home
xdotool key --repeat 79 --delay 15 Right
xdotool key Return
sleep 3
xwd -root -silent -out "$out/before.xwd"

# The outline of the glyph window: the largest group of dark pixels that the
# chart's screen did not have; its top point and its top and bottom.
outline() { screen outline "$out/chart.xwd" "$1"; }
read -r nx ny bottom < <(outline "$out/before.xwd")
screen png "$out/before.xwd" "$out/before.png"
echo "the top node of O at $nx,$ny (bottom $bottom)"

# The drag: 40 pixels up, in steps.
xdotool mousemove "$nx" $((ny + 1))
sleep 0.3
xdotool mousedown 1
for step in 5 10 15 20 25 30 35 40; do xdotool mousemove "$nx" $((ny + 1 - step)); sleep 0.05; done
sleep 0.3
xdotool mouseup 1
sleep 1
shot dragged
read -r _ dragged_top dragged_bottom < <(outline "$out/dragged.xwd")
echo "after the drag: top $dragged_top, bottom $dragged_bottom"
[ $((ny - dragged_top)) -ge 30 ] || fail "the drag did not move the top node up ($ny -> $dragged_top)"
[ "$dragged_bottom" -eq "$bottom" ] || fail "the drag moved the bottom ($bottom -> $dragged_bottom)"

keys ctrl+z
sleep 1
shot undone
read -r _ undone_top _ < <(outline "$out/undone.xwd")
[ "$undone_top" -eq "$ny" ] || fail "Undo did not bring the node back ($ny, now $undone_top)"
keys ctrl+y
sleep 1
shot redone
read -r _ redone_top _ < <(outline "$out/redone.xwd")
[ "$redone_top" -eq "$dragged_top" ] || fail "Redo did not move the node again ($dragged_top, now $redone_top)"
echo "undo and redo: top $undone_top, then $redone_top"

# Save Font As, a .pfb; a question on the way is answered with Enter.
saved="$out/O-moved.pfb"
save_font_as "$saved"
shot saved

# t1disasm's "O" in the font read and in the font saved: the outline's top
# and bottom, the subroutines followed.
cat >"$out/t1outline.py" <<'PY'
import re, subprocess, sys
text = subprocess.run(['t1disasm', sys.argv[1]], capture_output=True, text=True, check=True).stdout
def blocks(pattern):
    return {m.group(1): m.group(2).split() for m in re.finditer(pattern, text, re.S)}
subrs = {int(k): v for k, v in blocks(r'dup (\d+) \{(.*?)\}').items()}
glyphs = blocks(r'/(\S+) \{(.*?)\}')
ys = []
def run(tokens, st):
    for t in tokens:
        if re.fullmatch(r'-?\d+', t):
            st['stack'].append(int(t)); continue
        s, x, y = st['stack'], st['x'], st['y']
        if t == 'div':
            b = s.pop(); a = s.pop(); s.append(a / b); continue
        if t == 'hsbw': st['x'], st['y'] = s[0], 0
        elif t == 'sbw': st['x'], st['y'] = s[0], s[1]
        elif t in ('rmoveto', 'rlineto'): st['x'] += s[0]; st['y'] += s[1]; ys.append(st['y'])
        elif t in ('hmoveto', 'hlineto'): st['x'] += s[0]
        elif t in ('vmoveto', 'vlineto'): st['y'] += s[0]; ys.append(st['y'])
        elif t == 'rrcurveto':
            ys.extend([y + s[1], y + s[1] + s[3]]); st['x'] += s[0] + s[2] + s[4]; st['y'] += s[1] + s[3] + s[5]; ys.append(st['y'])
        elif t == 'vhcurveto':
            ys.extend([y + s[0], y + s[0] + s[2]]); st['x'] += s[1] + s[3]; st['y'] += s[0] + s[2]; ys.append(st['y'])
        elif t == 'hvcurveto':
            ys.extend([y, y + s[2]]); st['x'] += s[0] + s[1]; st['y'] += s[2] + s[3]; ys.append(st['y'])
        elif t == 'callsubr':
            n = s.pop()
            if n >= 4 and n in subrs:
                run(subrs[n], st)
                continue
        elif t == 'pop':
            s.append(0); continue
        elif t == 'return':
            return
        if t not in ('callsubr',):
            st['stack'] = []
run(glyphs[sys.argv[2]], {'stack': [], 'x': 0, 'y': 0})
print(max(ys), min(ys))
PY
read -r top0 bottom0 < <(/usr/bin/python3 "$out/t1outline.py" "$font" O)
read -r top1 bottom1 < <(/usr/bin/python3 "$out/t1outline.py" "$saved" O)
echo "t1disasm: O from $bottom0 to $top0 in the font read, from $bottom1 to $top1 in the font saved"
awk -v a="$top0" -v b="$top1" 'BEGIN { exit !(b > a + 10) }' || fail "the saved O's top did not move up"
awk -v a="$bottom0" -v b="$bottom1" 'BEGIN { d = a - b; exit !(d < 2 && d > -2) }' || fail "the saved O's bottom moved"

# The saved font, opened again, shows its chart.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
"$program" -nologo "$saved" >>"$out/program.log" 2>&1 &
pid=$!
find_main_window "$pid"
[ -n "$window" ] || fail "the saved font did not open"
for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
  sleep 1
  xwd -root -silent -out "$out/reopened.xwd"
  [ -n "$(screen chart "$out/reopened.xwd" || true)" ] && break
done
screen png "$out/reopened.xwd" "$out/reopened.png"
echo "the saved font opened again"
