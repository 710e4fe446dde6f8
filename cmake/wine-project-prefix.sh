#!/bin/sh
# Usage: wine-project-prefix.sh <prefix>
# True when the Wine prefix is one that the project makes, and so one that the project may write its
# settings into: the directory `wineprefix` of a build tree whose CMake cache names that very tree as
# the project's. The path is compared after symbolic links are resolved, so a link in a build tree to
# a prefix elsewhere, or a copy of a build tree's prefix and cache, is not the project's but a user's.
prefix=$1
if [ -e "$prefix" ] || [ -L "$prefix" ]; then
  real=$(cd "$prefix" 2>/dev/null && pwd -P) || exit 1
else
  # Not made yet: it is the project's when the directory it will be made in is a build tree.
  parent=$(cd "$(dirname "$prefix")" 2>/dev/null && pwd -P) || exit 1
  real="$parent/$(basename "$prefix")"
fi
[ "$(basename "$real")" = wineprefix ] || exit 1
tree=$(dirname "$real")
named=$(sed -n 's/^storejoiner_BINARY_DIR:STATIC=//p' "$tree/CMakeCache.txt" 2>/dev/null)
[ -n "$named" ] && [ "$(cd "$named" 2>/dev/null && pwd -P)" = "$tree" ]
