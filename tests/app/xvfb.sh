#!/usr/bin/env bash
# Runs a command under a virtual X server of its own (1280 x 900, 24 bits,
# or the screen MORVANE_XVFB_SCREEN names, such as 1024x768x24).
# The server takes the first free display itself and tells its number
# (-displayfd): runs started at the same moment never pick the same display,
# as two guesses of a free number from the lock files can. A server that
# takes no client (another one started on the same machine can disturb it)
# is replaced before the command runs. Servers of these runs start one at a
# time (a lock), so that two of them never try the same free display at
# once. A command that fails after its server stopped taking clients runs
# once more on a new server: the failure was the server's.
#   xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
numbers=$(mktemp)
server=""
stop() {
  [ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  server=""
}
trap 'stop; rm -f "$numbers" "$numbers.log"' EXIT
# start_server: a server that takes clients, its display in $DISPLAY.
start_server() {
  local display=""
  exec 4>"${TMPDIR:-/tmp}/morvane-xvfb.lock"
  flock -w 120 4 || true
  for _ in 1 2 3; do
    : >"$numbers"
    # -noreset: a server resets when its last client leaves (the check
    # below, a program that ends before the next one starts), and a client
    # that connects during the reset is refused.
    Xvfb -displayfd 3 -screen 0 "${MORVANE_XVFB_SCREEN:-1280x900x24}" -nolisten tcp -noreset 3>"$numbers" 2>"$numbers.log" 4>&- &
    server=$!
    display=""
    for _ in $(seq 1 300); do
      # The number is whole once its line has ended.
      if [ "$(wc -l <"$numbers")" -ge 1 ]; then display=$(head -n 1 "$numbers"); break; fi
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    if [ -n "$display" ] && DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; then break; fi
    display=""
    stop
  done
  flock -u 4
  exec 4>&-
  [ -n "$display" ] || { echo "no virtual X server would start"; cat "$numbers.log"; exit 1; }
  export DISPLAY=":$display"
}
unset XAUTHORITY
start_server
status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && ! { kill -0 "$server" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1; }; then
  echo "the virtual X server on $DISPLAY stopped taking clients during the run; once more on a new one"
  cat "$numbers.log"
  stop
  start_server
  status=0
  "$@" || status=$?
fi
exit "$status"
