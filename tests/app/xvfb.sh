#!/usr/bin/env bash
# Runs a command under a virtual X server of its own (1280 x 900, 24 bits).
# The server takes the first free display itself and tells its number
# (-displayfd): runs started at the same moment never pick the same display,
# as two guesses of a free number from the lock files can.
#   xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
numbers=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$numbers" 2>"$numbers.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$numbers" "$numbers.log"' EXIT
display=""
for _ in $(seq 1 300); do
  # The number is whole once its line has ended.
  if [ "$(wc -l <"$numbers")" -ge 1 ]; then display=$(head -n 1 "$numbers"); break; fi
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "the virtual X server did not start"; cat "$numbers.log"; exit 1; }
export DISPLAY=":$display"
unset XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
