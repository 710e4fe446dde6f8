#!/bin/bash
# Usage: wizard_close_test.sh <wine-run.sh> <storejoiner.exe> <close_wizard_with_yes.exe>
# The wizard started through the Wine runner, as scripts/run starts it, and closed with Close and
# Yes: the runner ends with the wizard's code and never starts it again.
# Runs inside the test session (its Wine prefix and display come from the environment).
set -u
. "$(dirname "$0")/ends_within.sh"
runner=$1 wizard=$2 closer=$3
work=$(mktemp -d)
group=""
trap '[ -n "$group" ] && kill -KILL -- -"$group" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

setsid "$runner" "$wizard" >"$work/wizard.out" 2>"$work/wizard.err" &
group=$!
"$runner" "$closer" || fail "the wizard could not be closed with Close and Yes"

# Once the wizard has ended, its runner ends within seconds; one that started it again would not.
if ends_within "$group" 30; then
  wait "$group"
  rc=$?
  group=""
  [ "$rc" -eq 255 ] || fail "the runner ended with code $rc, expected the wizard's 255"
else
  fail "the runner still runs 30 s after the wizard ended (stderr: '$(cat "$work/wizard.err")')"
fi
grep -q "once more" "$work/wizard.err" && fail "the runner started the wizard again: $(cat "$work/wizard.err")"

[ "$failures" -eq 0 ] && echo "wine runner: the wizard closed with Yes ended its runner and was not started again"
exit $((failures > 0))
