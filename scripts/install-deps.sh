#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Skips what is already
# installed and says what it installs. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache make
  libbullet-dev libsdl2-dev libopenal-dev libgl-dev libglm-dev libimgui-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libpng-dev libturbojpeg0-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libassimp-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  dpkg-dev desktop-file-utils appstream man-db
)
# Pass --with-fuzz to also install clang for the libFuzzer targets (16: the first of Debian's
# with std::source_location over libstdc++).
if [[ "${1:-}" == "--with-fuzz" ]]; then packages+=(clang-16 libclang-rt-16-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
