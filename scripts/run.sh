#!/bin/sh
# Installs what is missing, builds the release configuration and starts the desktop configurator.
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCH=OFF
cmake --build build/release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set), so the desktop program" >&2
    echo "Tessera cannot start. Use the command-line program instead:" >&2
    echo "    build/release/workspace/tessera-cli --help" >&2
    exit 1
fi
exec build/release/workspace/Tessera
