#!/usr/bin/env bash
# Builds the game and runs it on the sample store. Arguments go to the game; its exit code is
# the script's.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the game runs on a virtual X display of its
# own (xvfb-run, installed with the other packages), so it still has a real window that can be
# captured. When that machine has no sound device either, OpenAL Soft's silent "null" driver is
# chosen, so the game never waits on its no-sound note where nobody can answer it. A driver
# chosen in ALSOFT_DRIVERS is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGRV_TESTS=OFF
cmake --build build/release -j"$(nproc)"
game=build/release/bin/grovia

# A sound card, or a sound server of the user's session.
has_sound_device() {
    compgen -G "/dev/snd/pcmC*" >/dev/null && return 0
    local runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
    [ -S "$runtime/pulse/native" ] || [ -S "$runtime/pipewire-0" ]
}

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$game" "$@"
fi

if [ -z "${ALSOFT_DRIVERS:-}" ] && ! has_sound_device; then
    export ALSOFT_DRIVERS=null
fi
# A screen every preferred window size fits, in the true colour GL needs.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$game" "$@"
