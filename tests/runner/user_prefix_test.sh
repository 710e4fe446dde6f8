#!/bin/bash
# Usage: user_prefix_test.sh <wine-run.sh> <ends_at_once_silently.exe>
# A Wine prefix that the user set is never written by the runner: after programs ran in it, its crash
# debugger is named as before, and the runner has said so once. The user's prefix is a copy of the
# session's that names winedbg again, as a new prefix does (quicker than making one). It lies outside
# the build tree, yet as a build tree's does: named wineprefix, beside a copy of that tree's CMake cache.
# Runs inside the test session (the prefix that is copied and the display come from the environment).
set -u
runner=$1 silent=$2
work=$(mktemp -d)
prefix="$work/wineprefix"
# The copy has a wineserver of its own, which writes system.reg only when it ends.
stop_server() {
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w 2>/dev/null
}
trap 'stop_server; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The values under AeDebug, as system.reg holds them.
aedebug() {
  awk 'BEGIN { key = "[software\\\\microsoft\\\\windows nt\\\\currentversion\\\\aedebug]" }
       /^\[/ { inKey = (index(tolower($0), key) == 1); next }
       inKey && /^"/' "$prefix/system.reg"
}

# Files that other tests make and remove meanwhile may vanish under the copy.
cp -a "$WINEPREFIX" "$prefix" 2>/dev/null
cp "$(dirname "$WINEPREFIX")/CMakeCache.txt" "$work/"
awk 'BEGIN { key = "[software\\\\microsoft\\\\windows nt\\\\currentversion\\\\aedebug]" }
     /^\[/ { inKey = (index(tolower($0), key) == 1) }
     inKey && tolower($0) ~ /^"debugger"=/ { print "\"Debugger\"=\"winedbg --auto %ld %ld\""; next }
     { print }' "$WINEPREFIX/system.reg" >"$prefix/system.reg"
before=$(aedebug)
grep -qxF '"Debugger"="winedbg --auto %ld %ld"' <<<"$before" ||
  { echo "FAILED: the copy of the session's prefix does not name winedbg (AeDebug: '$before')"; exit 1; }
# Its server is kept for the whole test, as the session keeps its own: a program started while the
# last one's server is going away, as it does by itself once nothing runs, may fail to start at all.
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -p

# 1. One program run through the runner: it runs once, and one line on its errors says that the
#    prefix is left as it is.
env -u CRASH_DEBUGGER_CHECKED_IN WINEPREFIX="$prefix" "$runner" "$silent" "Z:$work/starts.txt" \
  >"$work/one.out" 2>"$work/one.err"
rc=$?
[ "$rc" -eq 255 ] || fail "exit code $rc, expected 255"
starts=$(grep -c started "$work/starts.txt" 2>/dev/null)
[ "${starts:-0}" -eq 1 ] || fail "started ${starts:-0} times, expected once; its errors: '$(cat "$work/one.err")'"
lines=$(wc -l <"$work/one.err")
{ [ "$lines" -eq 1 ] && grep -qF "$prefix is not a Wine prefix of the project's" "$work/one.err"; } ||
  fail "expected one line that the prefix is left as it is, got: '$(cat "$work/one.err")'"

# 2. A script that has checked the prefix once, as scripts/run does, then starts two programs: one
#    line in all.
env -u CRASH_DEBUGGER_CHECKED_IN WINEPREFIX="$prefix" bash -c '
  . "$(dirname "$1")/wine-no-crash-debugger.sh"
  "$1" "$2" "$3"; "$1" "$2" "$3"' - "$runner" "$silent" "Z:$work/starts2.txt" >"$work/two.out" 2>"$work/two.err"
starts=$(grep -c started "$work/starts2.txt" 2>/dev/null)
[ "${starts:-0}" -eq 2 ] ||
  fail "the script's programs started ${starts:-0} times, expected twice; their errors: '$(cat "$work/two.err")'"
lines=$(grep -c "is not a Wine prefix of the project's" "$work/two.err")
[ "$lines" -eq 1 ] && [ "$(wc -l <"$work/two.err")" -eq 1 ] ||
  fail "expected one line from the script and its two programs, got: '$(cat "$work/two.err")'"

# 3. Once its wineserver has written system.reg, the prefix's AeDebug values are as they were.
stop_server
after=$(aedebug)
[ "$after" = "$before" ] || fail "AeDebug was written: before '$before', after '$after'"

[ "$failures" -eq 0 ] && echo "wine runner: a user's prefix kept its crash debugger, and the runner said so once"
exit $((failures > 0))
