# Sourced (sh or bash) with WINEPREFIX set: makes sure that a program that crashes in that prefix
# ends at once with its exception's code (an access violation ends with 5), its output kept. On an
# unhandled exception Wine starts the prefix's crash debugger, winedbg, whose dialog waits for an
# answer that nobody gives here. Without its dialog (ShowCrashDialog = 0) winedbg prints a backtrace
# and ends, but it then ends the program with code 0 about as often as with the crash's. So the prefix
# names no debugger at all; Wine still writes a line on the fault and its address to the errors.
# Only a prefix that the project makes is written (see wine-project-prefix.sh). A prefix of the
# user's is left as it is, whatever it names: when it names a debugger, one line says that a crash
# there waits for it, as nothing else can turn it off.
# The prefix's system.reg is read first, so that only a prefix without the setting pays for the Wine
# start of `reg add` (about a second). The wineserver writes system.reg only some seconds after a
# change, so the prefix is then marked as done in the environment, for the programs started from here;
# a user's prefix too, so that a script that starts many programs there says it once.
if [ "${CRASH_DEBUGGER_CHECKED_IN:-}" != "$WINEPREFIX" ]; then
  if awk 'BEGIN { key = "[software\\\\microsoft\\\\windows nt\\\\currentversion\\\\aedebug]" }
          /^\[/ { inKey = (index(tolower($0), key) == 1) }
          inKey && tolower($0) == "\"debugger\"=\"\"" { found = 1; exit }
          END { exit !found }' "$WINEPREFIX/system.reg" 2>/dev/null; then
    export CRASH_DEBUGGER_CHECKED_IN="$WINEPREFIX"
  # sh has no BASH_SOURCE; the one sh script that sources this file, wine-run.sh, lies beside it.
  elif ! "$(dirname "${BASH_SOURCE:-$0}")/wine-project-prefix.sh" "$WINEPREFIX"; then
    echo "wine-no-crash-debugger.sh: $WINEPREFIX is not a Wine prefix of the project's build trees, so it is left as it is: a program that crashes there waits for the crash debugger that the prefix names" >&2
    export CRASH_DEBUGGER_CHECKED_IN="$WINEPREFIX"
  elif /usr/lib/wine/wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
         /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1 </dev/null; then
    export CRASH_DEBUGGER_CHECKED_IN="$WINEPREFIX"
  else
    echo "wine-no-crash-debugger.sh: could not turn off the crash debugger in $WINEPREFIX" >&2
  fi
fi
