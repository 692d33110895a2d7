#!/usr/bin/env bash
# Runs a command under a virtual X server of its own (1280 x 900, 24 bits).
# Each server is given a display number nobody holds (no lock file, no
# socket) and takes that display's lock file: a server left to find a free
# display itself (-displayfd) takes no lock and, on a busy machine, can take
# over the socket of a display another run still uses, whose program then
# cannot connect. Servers of these runs start one at a time (a lock), so
# that two of them never choose the same number. A command that fails after
# its server stopped taking clients runs once more on a new server: the
# failure was the server's.
#   xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
server_log=$(mktemp)
server=""
stop() {
  [ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  server=""
}
trap 'stop; rm -f "$server_log"' EXIT
# start_server: a server that takes clients, its display in $DISPLAY.
start_server() {
  local display="" number tries=0
  exec 4>"${TMPDIR:-/tmp}/morvane-xvfb.lock"
  flock -w 120 4 || true
  number=$((20 + $$ % 400))
  while [ -z "$display" ] && [ "$tries" -lt 20 ]; do
    number=$((number + 1))
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    tries=$((tries + 1))
    Xvfb ":$number" -screen 0 1280x900x24 -nolisten tcp 2>"$server_log" 4>&- &
    server=$!
    for _ in $(seq 1 150); do
      if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then display=$number; break; fi
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$display" ] || stop
  done
  flock -u 4
  exec 4>&-
  [ -n "$display" ] || { echo "no virtual X server would start"; cat "$server_log"; exit 1; }
  export DISPLAY=":$display"
}
unset XAUTHORITY
start_server
status=0
"$@" || status=$?
if [ "$status" -ne 0 ] && ! { kill -0 "$server" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1; }; then
  echo "the virtual X server on $DISPLAY stopped taking clients during the run; once more on a new one"
  cat "$server_log"
  stop
  start_server
  status=0
  "$@" || status=$?
fi
exit "$status"
