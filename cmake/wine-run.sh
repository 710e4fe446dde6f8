#!/bin/sh
# Runs a Windows program under 64-bit Wine with the project's settings (the cross-compiling emulator).
# The 32-bit loader cannot run on this machine, so wine64 is called directly.
if [ -z "${WINEPREFIX:-}" ]; then
  # Outside a session: use the prefix of the build tree that holds the program.
  d=$(cd "$(dirname "$1")" 2>/dev/null && pwd)
  while [ -n "$d" ] && [ "$d" != "/" ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] || { echo "wine-run.sh: no WINEPREFIX and no build tree above $1" >&2; exit 2; }
  export WINEPREFIX="$d/wineprefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Every program run through here writes something when it fails (a test program its header, the tool
# its message). Under load, Wine now and then ends a process with code 1 while it is still starting,
# before the program's own code runs, and nothing is written: that start is made once more.
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
/usr/lib/wine/wine64 "$@" >"$out" 2>"$err"
rc=$?
if [ "$rc" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run.sh: $1 ended with code $rc before it wrote anything; starting it once more" >&2
  /usr/lib/wine/wine64 "$@" >"$out" 2>"$err"
  rc=$?
fi
cat "$out"
cat "$err" >&2
exit "$rc"
