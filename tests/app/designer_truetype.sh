#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): a designer's session
# on a TrueType font in the real program. An empty slot of the chart is
# opened (a double click, the question to make a glyph answered Yes), a
# rectangle is drawn with the Contour tool's Rectangle Pen (its pen menu on a
# right click), Auto Kerning runs on the metrics window's sample string, the
# glyph and the chart are printed to PDF files through the print dialog, and
# File > Exit with the save question answered No ends the program. The font
# file is unchanged (sha256), the PDFs are read by pdfinfo and their first
# pages drawn by pdftoppm. Screens and pages stay as .png files.
#   designer_truetype.sh PROGRAM FONT.ttf OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
# The print dialog offers print.pdf in the home folder: the run's own.
export HOME="$out/home"
mkdir -p "$HOME"
for tool in pdfinfo pdftoppm sha256sum; do command -v "$tool" >/dev/null || fail "$tool is needed (poppler-utils)"; done
keys() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }
# menu KEY...: a menu of the main window opened with Alt and its item chosen
# by the access keys that follow.
menu() {
  keys "alt+$1"
  shift
  sleep 0.5
  xdotool key "$@"
}
# dialog_named VARIABLE PATTERN: as window_named, failing when none came;
# the dialog's own window is kept as <variable>.png.
dialog_named() {
  window_named "$1" "$2"
  [ -n "${!1}" ] || { shot "no-$1"; fail "no window named $2"; }
  sleep 0.5
  xwd -id "${!1}" -silent -out "$out/$1.xwd" && screen png "$out/$1.xwd" "$out/$1.png"
}

mkdir -p "$out/fonts"
copy="$out/fonts/$(basename "$font")"
cp "$font" "$copy"
before_sum=$(sha256sum <"$copy")
echo "sha256 of the copy before the session: ${before_sum%% *}"
started=$(date +%s)

start_program "$program" -nologo "$copy"
wait_for_chart

# Slot 1 holds no glyph: a double click asks whether to make one; Yes opens
# the new glyph in the glyph window.
cell=$(screen cell "$out/chart.xwd" 1) || fail "slot 1 is not in the chart"
read -r ax ay <<<"$cell"
xdotool mousemove "$ax" "$ay" click --repeat 2 --delay 80 1
dialog_named question '^Morvane$'
xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key alt+y
# The glyph window takes the left three fifths of the frame's client area;
# its canvas shows the empty glyph's grid.
mx=$((wx + ww * 3 / 10)) my=$((wy + wh / 2))
canvas="$((mx - 200)),$((my - 160)),400,320"
red=255,0,0
for _ in $(seq 1 60); do
  sleep 0.5
  shot empty-glyph
  [ "$(screen colours "$out/empty-glyph.xwd" "$canvas")" -ge 2 ] && break
done
[ "$(screen count "$out/empty-glyph.xwd" "$canvas" "$red")" -eq 0 ] || fail "the new glyph is not empty"

# The Contour tool (Alt+3); a right click on the canvas opens its pen menu,
# R chooses the Rectangle Pen; a drag draws the rectangle, selected (red).
keys alt+3
sleep 0.5
xdotool mousemove "$mx" "$my" click 3
popup_window pens
[ -n "$pens" ] || { shot no-pen-menu; fail "a right click showed no pen menu"; }
xwd -id "$pens" -silent -out "$out/pen-menu.xwd" && screen png "$out/pen-menu.xwd" "$out/pen-menu.png"
xdotool key r
sleep 0.5
xdotool mousemove $((mx - 80)) $((my - 100))
sleep 0.3
xdotool mousedown 1
for i in $(seq 1 10); do
  xdotool mousemove $((mx - 80 + 15 * i)) $((my - 100 + 20 * i))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
wait_for_view empty-glyph rectangle "$canvas" || fail "the drag changed nothing in the glyph window"
drawn=$(screen count "$out/rectangle.xwd" "$canvas" "$red")
echo "the drawn rectangle: $drawn red pixels"
[ "$drawn" -ge 400 ] || fail "no rectangle was drawn"

# Window > Metrics; the Kerning mode from its mode list; Operation > Auto
# runs Auto Kerning on the sample string, which its dialog offers first.
open_metrics_window "" k
shot kerning-before
# The band above the glyphs marks each kerned pair in cyan.
band="$left,$top,$((right - left)),14"
cyan=0,255,255
marks_before=$(screen count "$out/kerning-before.xwd" "$band" "$cyan")
menu p a
dialog_named autokerning '^Automatic Kerning Generation$'
xdotool windowfocus --sync "$autokerning" 2>/dev/null || true
xdotool key Return
wait_for_view kerning-before kerning-after "$left,$top,$((right - left)),200" ||
  fail "Auto Kerning changed nothing in the metrics window"
sleep 1
shot kerning-after
marks_after=$(screen count "$out/kerning-after.xwd" "$band" "$cyan")
echo "kerned pairs marked in the band: $marks_before pixels before Auto Kerning, $marks_after after"
[ "$marks_after" -gt "$marks_before" ] || fail "Auto Kerning kerned no pair of the sample string"

# print_to_pdf NAME: Ctrl+P in the active window; the print dialog prints
# to the file it offers, which becomes NAME.pdf in the output folder.
# Waits until the job's progress window has gone and the file is whole.
print_to_pdf() {
  local pdf="$out/$1.pdf" x y
  keys ctrl+p
  dialog_named printdialog '^Print$'
  read -r x y < <(xdotool getwindowgeometry "$printdialog" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
  # The dialog prints to a PDF file where no printer is set up, print.pdf in
  # the run's home folder as it offers (a path typed into its field can lose
  # keys to the field's completion list); the file is renamed once whole.
  xdotool windowfocus --sync "$printdialog" 2>/dev/null || true
  sleep 0.3
  xwd -id "$printdialog" -silent -out "$out/$1-print-dialog.xwd" && screen png "$out/$1-print-dialog.xwd" "$out/$1-print-dialog.png"
  # Return presses Print.
  for _ in 1 2 3 4 5; do
    [ -n "$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null || true)" ] || break
    press "$printdialog" Return
    sleep 1
  done
  [ -z "$(xdotool search --onlyvisible --name '^Print$' 2>/dev/null || true)" ] || { shot "$1-not-printed"; fail "the print dialog did not print"; }
  # The job's progress window is there while it prints.
  local until=$((SECONDS + 900)) offered="$HOME/print.pdf"
  while [ "$SECONDS" -lt "$until" ]; do
    sleep 0.5
    [ -z "$(xdotool search --onlyvisible --name '^Morvane .* Printout$' 2>/dev/null || true)" ] || continue
    pdfinfo "$pdf" >/dev/null 2>&1 && break
    if pdfinfo "$offered" >/dev/null 2>&1; then
      mv "$offered" "$pdf"
      break
    fi
  done
  pdfinfo "$pdf" >"$out/$1-pdfinfo.txt" 2>&1 || { shot "no-$1-pdf"; fail "no PDF of the $1 was printed"; }
  pages=$(awk '/^Pages:/ { print $2 }' "$out/$1-pdfinfo.txt")
  echo "$1.pdf: $pages pages, $(awk '/^Page size:/ { $1 = $2 = ""; print }' "$out/$1-pdfinfo.txt")"
  [ "${pages:-0}" -ge 1 ] || fail "the $1's PDF has no page"
  pdftoppm -f 1 -l 1 -r 50 -singlefile -png "$pdf" "$out/$1-page" &&
    pdftoppm -f 1 -l 1 -r 50 -singlefile -gray "$pdf" "$out/$1-page"
}
# The page drawn by pdftoppm as a grey map: dark pixels, runs and lines.
cat >"$out/page.py" <<'PY'
import sys
def read(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    w, h = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return w, h, lambda x, y: pixels[y * w + x] < 128
w, h, dark = read(sys.argv[2])
if sys.argv[1] == 'rectangle':
    # A rectangle smaller than the printout's cells: two dark rows of equal
    # extent (at least 30 pixels, under a quarter of the page) joined by dark
    # columns at both ends.
    runs = []
    for y in range(h):
        x = 0
        while x < w:
            if dark(x, y):
                start = x
                while x < w and dark(x, y):
                    x += 1
                if 30 <= x - start < w // 4:
                    runs.append((y, start, x - 1))
            x += 1
    for y0, a, b in runs:
        for y1, c, d in runs:
            if y1 - y0 >= 30 and abs(a - c) <= 3 and abs(b - d) <= 3 and \
               all(any(dark(x, y) for x in range(a - 2, a + 3)) for y in range(y0, y1)) and \
               all(any(dark(x, y) for x in range(b - 2, b + 3)) for y in range(y0, y1)):
                print('%dx%d at %d,%d' % (b - a + 1, y1 - y0 + 1, a, y0))
                sys.exit(0)
    sys.exit(1)
# 'cells': the cells of the chart's grid, between lines dark over at least a
# third of the page, and how many of them show a glyph: ink in their lower
# half, below the slot's number and name.
def groups(values):
    out = []
    for v in values:
        if out and v == out[-1][1] + 1:
            out[-1][1] = v
        else:
            out.append([v, v])
    return out
columns = groups([x for x in range(w) if sum(dark(x, y) for y in range(h)) >= h // 3])
rows = groups([y for y in range(h) if sum(dark(x, y) for x in range(w)) >= w // 3])
cells = glyphs = 0
for (_, top), (bottom, _) in zip(rows, rows[1:]):
    for (_, left), (right, _) in zip(columns, columns[1:]):
        cells += 1
        middle = (top + bottom) // 2
        if sum(dark(x, y) for y in range(middle, bottom) for x in range(left + 1, right)) >= 10:
            glyphs += 1
print(cells, glyphs)
PY

# Window > Glyph and Window > Font show a hidden window and hide a shown one
# (the chart: minimise it); twice, they bring a window to the front.
to_front() { menu w "$1"; sleep 0.5; menu w "$1"; sleep 1; }
# The glyph's printout.
to_front g
print_to_pdf glyph
rectangle=$(/usr/bin/python3 "$out/page.py" rectangle "$out/glyph-page.pgm") || fail "the glyph's page shows no rectangle"
echo "the glyph's page shows a rectangle of $rectangle"
# The chart's printout.
to_front f
print_to_pdf chart
read -r cells glyphs < <(/usr/bin/python3 "$out/page.py" cells "$out/chart-page.pgm")
echo "the chart's first page: $cells cells, $glyphs of them with a glyph"
[ "$cells" -ge 12 ] && [ "$glyphs" -ge 40 ] || fail "the chart's page shows no cells of glyphs"

# The glyph window once more before quitting: the rectangle is still there.
to_front g
shot before-quit
[ "$(screen count "$out/before-quit.xwd" "$canvas" "$red")" -ge 400 ] || fail "the rectangle is gone before quitting"

# File > Exit asks whether to save the changed font: No ends the program
# without writing.
menu f x
dialog_named save_question '^Morvane$'
xdotool windowfocus --sync "$save_question" 2>/dev/null || true
xdotool key alt+n
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && { shot not-ended; fail "the program did not end after No"; }
trap - EXIT
status=0
wait "$pid" || status=$?
after_sum=$(sha256sum <"$copy")
echo "sha256 of the copy after the session: ${after_sum%% *}"
[ "$before_sum" = "$after_sum" ] || fail "the font file changed though the save question was answered No"
[ "$(ls "$out/fonts")" = "$(basename "$font")" ] || fail "files appeared beside the font: $(ls "$out/fonts")"
# The chart's printout runs to tens of megabytes: its first page stays as a
# picture, its pdfinfo as text.
rm -f "$out"/*.xwd "$out"/*.pgm "$out/chart.pdf"
echo "the session took $(($(date +%s) - started)) s"
cat "$out/program.log"
[ "$status" -eq 0 ] || fail "the program ended with $status"
