#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    libluajit-5.1-dev libpng-dev libjpeg-dev zlib1g-dev libminizip-dev
    libfreetype-dev libtinyxml-dev libopenal-dev libalut-dev libvorbis-dev libogg-dev
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libosmesa6-dev
    nettle-dev fonts-dejavu-core fonts-horai-umefont fonts-nanum
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
        echo "Missing packages; install them as root:" >&2
        echo "  apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager may hold the locks (two commands started together on a new machine):
# wait for them, up to ten minutes, instead of failing. apt-get waits for dpkg's locks by
# itself; the package lists' lock it only tries once, so update is tried again while that lock
# is what stops it.
lock=(-o DPkg::Lock::Timeout=600)
for attempt in $(seq 60); do
    if output=$($SUDO apt-get "${lock[@]}" update -q 2>&1); then
        printf '%s\n' "$output"
        break
    fi
    printf '%s\n' "$output" >&2
    if ! grep -q "Could not get lock" <<<"$output" || [ "$attempt" -eq 60 ]; then
        exit 1
    fi
    echo "Waiting for another package manager to release the package lists..." >&2
    sleep 10
done
$SUDO apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
