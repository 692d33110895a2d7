#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): in the real
# program File > Font Info opens the sheet on its Names page; a family name
# is typed there; on the Copyright page a creation year beyond 65535 is
# refused with a message and the sheet stays open; with a year in range OK
# closes it, and the font saved as .pfb carries the new family name as
# t1disasm (t1utils) reads it. The sheet's pages and the message are kept as
# screenshots (fontinfo-*.png) for a person to look at.
#   fontinfo_e2e.sh PROGRAM FONT.pfb OUTPUT-FOLDER
set -euo pipefail
program=$1 font=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"
command -v t1disasm >/dev/null || fail "t1disasm (t1utils) is needed"
mkdir -p "$out/fonts" "$out/saved"
copy="$out/fonts/$(basename "$font")"
cp "$font" "$copy"

start_program "$program" -nologo "$copy"
wait_for_chart

# dump NAME WINDOW: the window alone as NAME.png.
dump() { xwd -id "$2" -silent -out "$out/$1.xwd" && screen png "$out/$1.xwd" "$out/$1.png"; }

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+f
sleep 0.5
xdotool key i
sheet=""
window_named sheet '^Font Info$'
[ -n "$sheet" ] || { shot no-sheet; fail "File > Font Info showed no sheet"; }
sleep 1
dump fontinfo-names "$sheet"

# Names: the family name (its label's key is a).
press "$sheet" alt+a ctrl+a
xdotool type --delay 20 "Endtoend Roman"
# Copyright: the next tab; the creation year (its label's key is y).
press "$sheet" ctrl+Tab
sleep 0.5
press "$sheet" alt+y ctrl+a
xdotool type --delay 20 "70000"
sleep 0.3
dump fontinfo-copyright "$sheet"
press "$sheet" Return
# The refusal: a window of the program besides the main window and the sheet.
message=""
for _ in $(seq 1 100); do
  for id in $(xdotool search --onlyvisible --classname morvane 2>/dev/null || true); do
    [ "$id" = "$window" ] || [ "$id" = "$sheet" ] || message=$id
  done
  [ -n "$message" ] && break
  sleep 0.2
done
[ -n "$message" ] || { shot no-message; fail "a year beyond 65535 was not refused"; }
sleep 0.5
dump fontinfo-refused "$message"
press "$message" Return
sleep 0.5
[ -n "$(xdotool search --onlyvisible --name '^Font Info$' 2>/dev/null || true)" ] ||
  fail "the sheet closed on a refused year"
press "$sheet" alt+y ctrl+a
xdotool type --delay 20 "2001"
press "$sheet" Return
for _ in $(seq 1 50); do
  [ -z "$(xdotool search --onlyvisible --name '^Font Info$' 2>/dev/null || true)" ] && break
  sleep 0.2
done
[ -z "$(xdotool search --onlyvisible --name '^Font Info$' 2>/dev/null || true)" ] || { shot sheet-stays; fail "OK did not close the sheet"; }

save_font_as "$out/saved/info.pfb"
t1disasm "$out/saved/info.pfb" >"$out/saved/info.txt" || fail "t1disasm cannot read the saved font"
family=$(sed -n 's|^/FamilyName (\(.*\)) readonly def$|\1|p' "$out/saved/info.txt" | head -n 1)
echo "t1disasm: FamilyName of the saved font: $family"
[ "$family" = "Endtoend Roman" ] || fail "the saved font's family name is '$family'"
exit_program exit
