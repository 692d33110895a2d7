#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): another font opened
# and a new font made while the glyph window and the metrics window show a
# glyph of the first font; then once more with the glyph window closed by its
# close box first. Each time the chart shows the new font, the glyph window
# closed its glyph (or stays closed), and the sanitizers report nothing.
# Screens stay as .png files.
# The other font is the tests' sample font document.
#   reopen.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 first=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
mkdir -p "$out/fonts"
other="$out/fonts/other.gsd"
cp "$here/../data/app/sample.gsd" "$other"

no_reports() {
  grep -qi 'AddressSanitizer\|runtime error\|LeakSanitizer' "$out/program.log" && fail "the sanitizers reported $1"
  kill -0 "$pid" 2>/dev/null || fail "the program ended $1"
  return 0
}

# open_font PATH: File > Open Font of the path; waits for the main window
# to carry the file's name.
open_font() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key alt+f
  sleep 0.5
  xdotool key o
  answer_open_dialog "$1"
  find_main_window "$pid" "^$(basename "$1" | sed 's/\./\\./g') - Morvane\$"
  [ -n "$window" ] || { shot not-opened; fail "the main window does not name $(basename "$1")"; }
}

# new_font: File > New Font; nothing was changed, so nothing is asked.
new_font() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key alt+f
  sleep 0.5
  xdotool key n
  find_main_window "$pid" '^Morvane Font - Morvane$'
  [ -n "$window" ] || { shot not-new; fail "File > New Font did not make a new font"; }
}

session() {  # session CLOSE-FIRST
  local close_first=$1 tag=open
  [ "$close_first" = yes ] && tag=closed
  echo "== glyph window closed first: $close_first"
  : >"$out/program.log"
  open_glyph_from_chart "$program" "$first" 97
  open_metrics_window "abc"
  shot "$tag-before"
  if [ "$close_first" = yes ]; then
    # The glyph window's close box (at the right end of its title bar) only
    # hides it.
    xdotool mousemove $((wx + ww * 3 / 5 - 19)) $((wy + 69)) click 1
    sleep 1
    shot "$tag-glyph-closed"
  fi
  no_reports "before another font was opened"

  open_font "$other"
  sleep 2
  wait_for_chart
  shot "$tag-other-font"
  cp "$out/$tag-other-font.png" "$out/$tag-after-open.png"
  no_reports "after File > Open Font"
  echo "another font opened"

  new_font
  sleep 2
  shot "$tag-new-font"
  no_reports "after File > New Font"
  echo "a new font made"

  exit_program "$tag-not-ended"
  grep -qi 'AddressSanitizer\|runtime error\|LeakSanitizer' "$out/program.log" && fail "the sanitizers reported at the end"
  return 0
}

session no
session yes
rm -f "$out"/*.xwd
echo "done"
