#!/usr/bin/env bash
# End to end, under a virtual X server (run by xvfb.sh): the program copied
# into a folder of its own, beside its encoding files and pairs lists, where
# an encoding file, a pairs list and preview.txt are each a named pipe, then
# a folder, then /dev/zero (a link to it). Each time the program starts, its
# main window comes, a message names the three entries it passed over (also
# written to its error output), and File > Exit ends it. The messages stay as
# .png files.
#   programfolder.sh PROGRAM FONT OUTPUT-FOLDER
set -euo pipefail
program=$1 out=$3
source "$(dirname "$0")/e2e_common.sh"

session() {  # session KIND: pipe, folder or device
  local kind=$1 folder="$out/$1" message="" entry
  echo "== $kind"
  mkdir -p "$folder/kerning"
  cp "$program" "$folder/morvane"
  cp "$(dirname "$program")"/*.enc "$folder/"
  cp "$(dirname "$program")"/kerning/*.txt "$folder/kerning/"
  for entry in "$folder/passed.enc" "$folder/kerning/passed.txt" "$folder/preview.txt"; do
    case $kind in
      pipe) mkfifo "$entry" ;;
      folder) mkdir "$entry" ;;
      device) ln -s /dev/zero "$entry" ;;
    esac
  done
  : >"$out/program.log"
  start_program "$folder/morvane" -nologo
  for _ in $(seq 1 ${MORVANE_E2E_WAIT:-120}); do
    message=$(message_window)
    [ -n "$message" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.5
  done
  [ -n "$message" ] || { shot "$kind-no-message"; fail "no message about the program folder"; }
  sleep 1
  xwd -id "$message" -silent -out "$out/$kind-message.xwd" && screen png "$out/$kind-message.xwd" "$out/$kind-message.png"
  shot "$kind-started"
  for entry in "$folder/passed.enc" "$folder/kerning/passed.txt" "$folder/preview.txt"; do
    grep -qF "$entry: " "$out/program.log" || fail "$entry is not named"
  done
  grep -i 'AddressSanitizer\|runtime error' "$out/program.log" && fail "the sanitizers reported"
  press "$message" Return
  message_gone || true
  exit_program "$kind-not-ended"
  cat "$out/program.log"
  rm -rf "$folder"
}

for kind in pipe folder device; do session "$kind"; done
rm -f "$out"/*.xwd
echo "done"
