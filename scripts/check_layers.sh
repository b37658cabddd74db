#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it in the
# order of docs/architecture.md. The edges not yet mended are listed below,
# file by file: an upward include missing from the list fails, and so does
# a listed one that is gone, so the list can only shrink.
#   scripts/check_layers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Bottom to top; folders on one line stand on one floor and may include each other.
floors=(
  "host"
  "platform"
  "objects"
  "gadgets"
  "qzio"
  "image"
  "actions media"
  "requesters"
  "app"
  "plugins"
  "modes"
  "tools"
  "program"
)

# Upward includes still to be mended: "file folder-it-includes".
allowed="
# Documents record undo steps; a mode replaced on a layer goes into the keeping of the undo step that chose it.
image/compositor.cpp actions
image/image_alloc.cpp actions
image/image_load_save.cpp actions
image/image_messages.cpp actions
image/image_shell.h actions
image/layer_commands.cpp actions
image/layer_list.cpp actions
image/scaling.cpp actions
"

declare -A floorOf
for i in "${!floors[@]}"; do
  for folder in ${floors[$i]}; do floorOf[$folder]=$i; done
done

floorList=$(for folder in "${!floorOf[@]}"; do echo "$folder=${floorOf[$folder]}"; done)
found=$(
  for folder in "${!floorOf[@]}"; do
    [ -d "$folder" ] || continue
    grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "$folder" \
      --include='*.h' --include='*.cpp' --include='*.c' || true
  done | sed -E 's|^([^:]+):.*"([a-z0-9_]+)/$|\1 \2|' |
    awk -v floors="$floorList" '
      BEGIN { n = split(floors, rows, "\n"); for (i = 1; i <= n; ++i) { split(rows[i], kv, "="); at[kv[1]] = kv[2] + 0 } }
      { split($1, parts, "/"); from = parts[1]
        if (($2 in at) && at[$2] > at[from]) print $1, $2 }' | sort -u
)
listed=$(printf '%s\n' "$allowed" | sed '/^$/d; /^#/d' | sort -u)

status=0
while read -r edge; do
  [ -n "$edge" ] || continue
  echo "upward include: ${edge% *} includes ${edge#* }/ (a folder above it)"
  status=1
done < <(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$listed"))
while read -r edge; do
  [ -n "$edge" ] || continue
  echo "mended: ${edge% *} no longer includes ${edge#* }/; take it off the list in $0"
  status=1
done < <(comm -13 <(printf '%s\n' "$found") <(printf '%s\n' "$listed"))
[ "$status" -eq 0 ] && echo "folders include only their own floor and those below, but for $(printf '%s\n' "$listed" | wc -l) listed edges"
exit "$status"
