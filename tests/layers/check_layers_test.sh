#!/usr/bin/env bash
# The folder check itself: it fails on an upward include and passes on
# includes of the same floor and below, and its floors are the table's in
# docs/architecture.md, bottom to top.
#   tests/layers/check_layers_test.sh SOURCE_ROOT
set -euo pipefail
root=$1
check=$root/scripts/check_layers.sh
status=0
fail() { echo "FAIL: $*"; status=1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{image,actions,media,tools}
printf '#include "objects/qz_object.h"\n#include "image/qz_image.h"\n' >"$tree/image/below.cpp"
printf '#include "media/qz_root_media.h"\n' >"$tree/actions/same_floor.cpp"
if ! out=$(bash "$check" "$tree"); then fail "includes of the same floor and below refused: $out"; fi
printf '#include "tools/qz_root_tool.h"\n' >"$tree/image/upward.h"
if out=$(bash "$check" "$tree"); then
  fail "an upward include passed: $out"
elif ! grep -q 'image/upward.h includes tools/' <<<"$out"; then
  fail "the upward include is not named: $out"
fi

# Floors as the check lists them, one line each, and as the table does.
scriptFloors=$(sed -n '/^floors=(/,/^)/p' "$check" | sed -n 's/^ *"\(.*\)"$/\1/p')
tableFloors=$(grep -E '^\| [0-9]+ \|' "$root/docs/architecture.md" |
  awk -F'|' '{ gsub(/[`\/,]/, "", $3); gsub(/^ +| +$/, "", $3); gsub(/ +/, " ", $3); print $3 }')
if [ "$scriptFloors" != "$tableFloors" ]; then
  fail "the floors of $check and of docs/architecture.md differ:"
  diff <(echo "$scriptFloors") <(echo "$tableFloors") || true
fi
[ "$status" -eq 0 ] && echo "the folder check refuses upward includes and follows docs/architecture.md"
exit "$status"
