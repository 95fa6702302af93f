#!/usr/bin/env bash
# Runs every script workload in our interpreter and in Lua 5.4 and prints
# our time / Lua's time per workload. Usage: bench/compare_lua.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
bench="$build/bench/script_bench"
[ -x "$bench" ] || { echo "compare_lua: $bench is not built (make build)" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "compare_lua: lua5.4 is missing (scripts/install-deps.sh)" >&2; exit 1; }

# Best of three runs each, to keep noise from other processes out. Both sides
# time only the workload itself (the Lua scripts print their own os.clock()).
best() { sort -g | head -n 1; }
printf "%-16s %10s %10s %8s\n" workload zorvik lua ratio
for name in $("$bench" --list); do
  ours=$(for _ in 1 2 3; do "$bench" "$name" | cut -f2; done | best)
  theirs=$(for _ in 1 2 3; do lua5.4 "$here/lua/$name.lua"; done | best)
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
  printf "%-16s %10.4f %10.4f %8.2f\n" "$name" "$ours" "$theirs" "$ratio"
done
