#!/bin/bash
# Usage: project_prefix_test.sh <wine-project-prefix.sh>
# Which Wine prefixes are the project's to write: only `wineprefix` in a build tree whose CMake cache
# names that tree, however the path is spelled. Copies, links out and other projects' trees are not.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cache() { mkdir -p "$1" && printf 'CMAKE_PROJECT_NAME:STATIC=%s\n%s_BINARY_DIR:STATIC=%s\n' "$2" "$2" "$3" >"$1/CMakeCache.txt"; }
cache "$work/tree" storejoiner "$work/tree"                # a build tree of the project, no prefix yet
cache "$work/made" storejoiner "$work/made"; mkdir "$work/made/wineprefix"
ln -s made "$work/madelink"
cache "$work/copy" storejoiner "$work/made"                # a copy of a build tree's cache
mkdir "$work/copy/wineprefix"
mkdir -p "$work/user/prefix"
cache "$work/linkout" storejoiner "$work/linkout"          # a build tree whose prefix links to a user's
ln -s ../user/prefix "$work/linkout/wineprefix"
cache "$work/other" otherproject "$work/other"; mkdir "$work/other/wineprefix"

while read -r expected prefix; do
  "$check" "$work/$prefix"
  got=$?
  [ "$got" -eq "$expected" ] || { echo "FAILED: $prefix: $got, expected $expected"; failures=$((failures + 1)); }
done <<'CASES'
0 tree/wineprefix
0 made/wineprefix
0 made/wineprefix/
0 madelink/wineprefix
0 made/../made/wineprefix
1 made
1 tree/otherprefix
1 copy/wineprefix
1 user/prefix
1 linkout/wineprefix
1 other/wineprefix
1 missing/wineprefix
CASES

[ "$failures" -eq 0 ] && echo "wine runner: only prefixes in the project's build trees are the project's"
exit $((failures > 0))
