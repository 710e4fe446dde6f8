#!/bin/sh
# Runs a Windows program under 64-bit Wine with the project's settings (the cross-compiling emulator).
# The 32-bit loader cannot run on this machine, so wine64 is called directly. In a prefix that the
# project makes, a program that crashes ends at once with a non-zero code; a prefix that the user set
# is used as it is and never written (see wine-no-crash-debugger.sh).
if [ -z "${WINEPREFIX:-}" ]; then
  # Outside a session: use the prefix of the build tree that holds the program.
  d=$(cd "$(dirname "$1")" 2>/dev/null && pwd)
  while [ -n "$d" ] && [ "$d" != "/" ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] || { echo "wine-run.sh: no WINEPREFIX and no build tree above $1" >&2; exit 2; }
  export WINEPREFIX="$d/wineprefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
. "$(dirname "$0")/wine-no-crash-debugger.sh"
exec perl "$(dirname "$0")/pass-output.pl" /usr/lib/wine/wine64 "$@"
