#!/usr/bin/env bash
# Opens the game window when there is a display; otherwise plays the headless demo drive.
set -euo pipefail
game="$(dirname "$0")/../build/release/busline"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$game" "$@"
fi
echo "run-game: no display, playing the headless demo drive"
exec "$game" --headless --autopilot 1 "$@"
