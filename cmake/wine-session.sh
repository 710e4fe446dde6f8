#!/bin/bash
# Usage: wine-session.sh <build-dir> <command> [args...]
# Runs the command with a private X display (Xvfb) and one persistent wineserver for the build tree's
# Wine prefix, then stops both by their own process ids. The command's exit code is passed on. In the
# prefix a program that crashes ends at once (see wine-no-crash-debugger.sh).
set -u
[ $# -ge 2 ] || { echo "usage: $0 <build-dir> <command> [args...]" >&2; exit 2; }
build=$(cd "$1" 2>/dev/null && pwd) || { echo "wine-session.sh: no directory $1" >&2; exit 2; }
shift

export WINEPREFIX="$build/wineprefix"
# The session makes, updates and sets up its prefix, so it must be one of the project's: a prefix that
# happens to lie in a directory that is not a build tree may be a user's.
"$(dirname "$0")/wine-project-prefix.sh" "$WINEPREFIX" || {
  echo "wine-session.sh: $build is not a build tree of the project (configure it first: scripts/setup), so its Wine prefix is not the project's to make" >&2
  exit 2
}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

xpid=""; wspid=""; unmanaged=""
stop() {
  [ -n "$unmanaged" ] && windows_to_a_manager
  [ -n "$wspid" ] && { /usr/lib/wine/wineserver -k 2>/dev/null; kill "$wspid" 2>/dev/null; wait "$wspid" 2>/dev/null; }
  [ -n "$xpid" ] && { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; }
  rm -f "$displayfile"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it to the file.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || { echo "wine-session.sh: Xvfb did not start" >&2; exit 3; }
export DISPLAY=":$(tr -d '[:space:]' <"$displayfile")"

[ -f "$WINEPREFIX/system.reg" ] || echo "wine-session.sh: making the Wine prefix $WINEPREFIX (first start takes a while)" >&2
/usr/lib/wine/wineserver -f -p >/dev/null 2>&1 </dev/null &
wspid=$!
# Start the prefix's background services now, detached from our output: services started later by a
# test program would inherit its pipe and keep ctest waiting for the end of its output.
/usr/lib/wine/wine64 wineboot -u >/dev/null 2>&1 </dev/null
. "$(dirname "$0")/wine-no-crash-debugger.sh"
# No window manager runs on this display. Wine hands its top-level windows to one by default, and then
# waits 2 seconds, each time it hides such a window, for word from the manager that never comes. With
# Managed = N it keeps its windows to itself, as without a manager anyway, and hides them at once. The
# setting lasts as long as the session: the same prefix on a display with a manager (scripts/run on
# yours) leaves its windows to that manager. A `reg` that fails is tried once more, since under load
# a Wine start now and then fails.
x11='HKCU\Software\Wine\X11 Driver'
reg_twice() {
  /usr/lib/wine/wine64 reg "$@" >/dev/null 2>&1 </dev/null || /usr/lib/wine/wine64 reg "$@" >/dev/null 2>&1 </dev/null
}
windows_to_a_manager() {
  reg_twice delete "$x11" /v Managed /f || echo "wine-session.sh: could not give Wine's windows back to a window manager" >&2
}
if reg_twice add "$x11" /v Managed /t REG_SZ /d N /f; then
  unmanaged=1
else
  echo "wine-session.sh: could not tell Wine that no window manager runs; hiding a window takes 2 seconds" >&2
fi

"$@"
