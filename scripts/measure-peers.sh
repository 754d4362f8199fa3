#!/usr/bin/env bash
# Measures the game beside peer games on this machine and prints the README's performance table.
# Under one Xvfb server with Mesa's software OpenGL, for busline, supertuxkart, trigger-rally and
# glxgears (medians of RUNS launches after one warm-up): launch to the window being mapped, to
# its first drawn frame and to a settled (interactive) menu; peak resident memory from launch to
# 10 s at the menu; CPU at the idle menu over the next 20 s. Then every busline_bench benchmark
# with its goal. Takes about 15 minutes; not run by CI.
#   RUNS=5 scripts/measure-peers.sh > table.md
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}

bash scripts/install-deps.sh >&2
need=()
for p in supertuxkart trigger-rally mesa-utils xdotool x11-apps time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [[ ${#need[@]} -gt 0 ]]; then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  echo "measure-peers: installing ${need[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi

cmake --preset release >/dev/null
cmake --build --preset release --target busline busline_bench >&2

# One private X server for every launch; a free display number from 90 up.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

export DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# The peers keep their first-run configuration in this home, made by the warm-up launch.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state" \
  python3 scripts/measure_peers.py --runs "$runs" --work "$work" \
    --busline build/release/busline --bench build/release/busline_bench
