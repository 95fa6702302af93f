#!/usr/bin/env bash
# Plays the demo game (make run). In a window when there is a display; without
# one (or when the window cannot be opened) it plays the demo headless for a
# few seconds of game time and writes a screenshot.
set -uo pipefail
build="${1:-build}"
game="$build/demo/demo.zorf"
player="$build/zorvik"
here="$(cd "$(dirname "$0")/.." && pwd)"
[ -f "$game" ] || { echo "run-demo: $game is missing (make build)" >&2; exit 1; }

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$player" "$game"
  status=$?
  [ "$status" -ne 1 ] && exit "$status"
  echo "The player could not open a window; playing the demo headless instead."
else
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): playing the demo headless instead."
fi

shot="$(cd "$build" && pwd)/demo-screenshot.png"
"$player" --headless --seed 7 --ticks 392 --input "$here/demo/showcase.input" --screenshot "$shot" "$game" || exit $?
echo "Screenshot of the demo: $shot"
