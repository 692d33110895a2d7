#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the real program is
# started with a damaged font on its command line, made here from a good one:
# a TrueType font cut short, one whose table directory points past the end of
# the file, and a PFB whose second segment header has an unknown type. Each
# time a message over the main window says why the file cannot be opened;
# once it is closed the main window answers its File menu, File > Open Font
# opens the good font (its chart appears) and File > Exit ends the program.
# The messages and screens stay as .png files.
#   damaged_font.sh PROGRAM GOOD-FONT.ttf OUTPUT-FOLDER
set -euo pipefail
program=$1 good=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

mkdir -p "$out/fonts"
cp "$good" "$out/fonts/good.ttf"
/usr/bin/python3 - "$good" "$out/fonts" <<'PY'
import struct, sys
good, folder = open(sys.argv[1], 'rb').read(), sys.argv[2]
# Cut inside the tables: the directory is whole, the tables are not.
open(folder + '/cut-short.ttf', 'wb').write(good[:len(good) // 4])
# The directory's record of 'glyf' moved past the end of the file.
tables = struct.unpack('>H', good[4:6])[0]
data = bytearray(good)
for i in range(tables):
    at = 12 + 16 * i
    if data[at:at + 4] == b'glyf':
        data[at + 8:at + 12] = struct.pack('>I', len(good) + 4096)
        break
else:
    sys.exit('no glyf table in ' + sys.argv[1])
open(folder + '/table-outside.ttf', 'wb').write(bytes(data))
# A PFB: its clear-text segment, then a header of the unknown type 9.
text = b'%!PS-AdobeFont-1.0: Damaged 001.000\r/FontName /Damaged def\rcurrentfile eexec\r'
pfb = b'\x80\x01' + struct.pack('<I', len(text)) + text + b'\x80\x09' + struct.pack('<I', 4) + b'\0\0\0\0' + b'\x80\x03'
open(folder + '/bad-segment.pfb', 'wb').write(pfb)
PY

session() {  # session NAME: the program started on fonts/NAME
  local name=$1 base=${1%.*} message="" popup=""
  echo "== $name"
  : >"$out/program.log"
  start_program "$program" -nologo "$out/fonts/$name"
  # The message, dumped by itself (the screen's dump shows it black): a
  # drawn window, not the black of one just mapped.
  for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
    sleep 0.5
    message=$(message_window)
    if [ -n "$message" ] && xwd -id "$message" -silent -out "$out/$base-message.xwd" 2>/dev/null &&
      [ "$(screen colours "$out/$base-message.xwd" "0,0,$(xdotool getwindowgeometry "$message" |
        awk '/Geometry/ { sub("x", ","); print $2 }')")" -ge 4 ]; then
      break
    fi
    message=""
    kill -0 "$pid" 2>/dev/null || fail "the program ended on $name"
  done
  [ -n "$message" ] || { shot "$base-no-message"; fail "no message about $name"; }
  screen png "$out/$base-message.xwd" "$out/$base-message.png"
  shot "$base-message-over-window"
  echo "message $(xdotool getwindowgeometry "$message" | awk '/Geometry/ { print $2 }') over the main window"
  grep -qi 'AddressSanitizer\|runtime error' "$out/program.log" && fail "the sanitizers reported on $name"

  # Return closes the message; the program goes on.
  press "$message" Return
  message_gone || fail "the message about $name did not close"
  kill -0 "$pid" 2>/dev/null || fail "the program ended after the message about $name"

  # The main window answers its File menu: the menu opens below its bar.
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key alt+f
  popup_window popup
  [ -n "$popup" ] || { shot "$base-no-file-menu"; fail "the File menu did not open after the message about $name"; }
  shot "$base-file-menu"
  # Open Font (O): its file dialog takes the good font's path.
  xdotool key o
  answer_open_dialog "$out/fonts/good.ttf" "$base-open-dialog"
  wait_for_chart
  cp "$out/chart.png" "$out/$base-good-font.png"
  find_main_window "$pid" '^good\.ttf - Morvane$'
  [ -n "$window" ] || fail "the main window does not name the good font"

  # File > Exit: nothing was changed, so nothing is asked.
  exit_program "$base-not-ended"
  cat "$out/program.log"
}

started=$(date +%s)
for name in cut-short.ttf table-outside.ttf bad-segment.pfb; do session "$name"; done
rm -f "$out"/*.xwd
echo "the sessions took $(($(date +%s) - started)) s"
