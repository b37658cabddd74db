#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it in the
# order of docs/architecture.md.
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

if [ -n "$found" ]; then
  while read -r edge; do
    echo "upward include: ${edge% *} includes ${edge#* }/ (a folder above it)"
  done <<<"$found"
  exit 1
fi
echo "folders include only their own floor and those below"
