#!/bin/bash
# Usage: wine_run_test.sh <wine-run.sh> <line_then_hang.exe> <ends_at_once_silently.exe> <line_then_crash.exe>
# Runs inside the test session (its Wine prefix and display come from the environment).
set -u
. "$(dirname "$0")/ends_within.sh"
runner=$1 hang=$2 silent=$3 crash=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# 1. A program that writes a line and then hangs: the line is out while it still runs, so a test
#    killed at its time limit shows what it wrote. Killed here as ctest kills it: the whole group.
setsid "$runner" "$hang" >"$work/hang.out" 2>"$work/hang.err" &
group=$!
seen=0
for _ in $(seq 1200); do
  grep -q "line written before the hang" "$work/hang.out" 2>/dev/null && { seen=1; break; }
  kill -0 "$group" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$group" 2>/dev/null || fail "the hanging program ended by itself"
kill -KILL -- -"$group" 2>/dev/null
wait "$group" 2>/dev/null
[ "$seen" -eq 1 ] || fail "its line did not show while it ran (stdout: '$(cat "$work/hang.out")', stderr: '$(cat "$work/hang.err")')"

# 2. A program that ran and ended with code 255 and nothing written, as the wizard's Close (Yes)
#    ends it: started once, its code passed on, and nothing added to its output.
"$runner" "$silent" "Z:$work/starts.txt" >"$work/silent.out" 2>"$work/silent.err"
rc=$?
[ "$rc" -eq 255 ] || fail "exit code $rc, expected 255"
starts=$(grep -c started "$work/starts.txt" 2>/dev/null)
[ "${starts:-0}" -eq 1 ] || fail "started ${starts:-0} times, expected once"
[ ! -s "$work/silent.out" ] || fail "stdout not empty: $(cat "$work/silent.out")"
[ ! -s "$work/silent.err" ] || fail "stderr not empty: $(cat "$work/silent.err")"

# 3. A program that writes a line and then crashes: no crash debugger waits, so it ends within
#    seconds (30 s is a bound against waiting for good), its line shown and a non-zero code passed on.
setsid "$runner" "$crash" >"$work/crash.out" 2>"$work/crash.err" &
group=$!
if ends_within "$group" 30; then
  wait "$group"
  rc=$?
  [ "$rc" -ne 0 ] || fail "the crashed program ended with code 0"
else
  kill -KILL -- -"$group" 2>/dev/null
  wait "$group" 2>/dev/null
  fail "the crashed program still ran after 30 s (stderr: '$(cat "$work/crash.err")')"
fi
grep -q "line written before the crash" "$work/crash.out" ||
  fail "its line was not shown (stdout: '$(head -c 2000 "$work/crash.out")')"

[ "$failures" -eq 0 ] && echo "wine runner: all three cases passed"
exit $((failures > 0))
