# Shared by the end-to-end scripts (sourced): the environment of a run under
# a virtual X server, and the search for the program's main window.
#   Needs: $out, the run's output folder (made empty first).

rm -rf "$out"; mkdir -p "$out"
export QT_QPA_PLATFORM=xcb
# libxkbcommon, reached by Qt's X11 back end, copies a keymap name with
# strndup from a buffer without a terminating zero; the strict check of the
# address sanitizer would stop the program there.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:strict_string_checks=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(dirname "${BASH_SOURCE[0]}")/endtoend.lsan:print_suppressions=0"
# The user's folders of this run: no profile, registration or cache of the
# person running the tests is touched.
for d in XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do mkdir -p "$out/$d"; chmod 700 "$out/$d"; export "$d=$out/$d"; done

# find_main_window PID [TITLE]: the main window's id in $window (empty when
# the program ended first or none came). Windows come and go while the
# program starts (the splash), so a search can meet one that is gone: ask
# again until the main window is there. Its title is the font's name and the
# program's; other windows (menus, the splash) are named after the program.
# TITLE, a pattern, stands in for that title where it differs.
find_main_window() {
  window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name "${2:- - Morvane\$}" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.2
  done
}
