#!/usr/bin/env bash
# Builds the .deb, checks its desktop entry and AppStream metainfo, installs it on this machine,
# plays one headless autopilot level from the installed files only, and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."

make --no-print-directory package
deb=$(ls build/release/busline_*.deb)

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
desktop-file-validate build/release/dist/*.desktop
appstreamcli validate --no-net build/release/dist/*.metainfo.xml
man -l build/release/dist/busline.6 >/dev/null

# dpkg -i installs no dependencies: a missing one is fetched by apt afterwards.
"${sudo_cmd[@]}" dpkg -i "$deb" || "${sudo_cmd[@]}" apt-get install -y -f -qq
trap '"${sudo_cmd[@]}" dpkg -r busline >/dev/null' EXIT

# From a folder outside the source tree, so nothing but the installed files can be found.
work=$(mktemp -d)
cd "$work"
[[ "$(command -v busline)" == /usr/bin/busline ]]
busline --version
busline --headless --autopilot 1 --data-dir "$work/data" 2>"$work/log" || { cat "$work/log"; exit 1; }
cd / && rm -rf "$work"

"${sudo_cmd[@]}" dpkg -r busline
trap - EXIT
if [[ -e /usr/bin/busline || -d /usr/share/busline ]]; then echo "check-package: files left after removal"; exit 1; fi
echo "check-package: the package installs, plays and removes cleanly"
