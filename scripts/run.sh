#!/bin/sh
# Installs what is missing, builds the release configuration and starts the configurator.
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCH=OFF
cmake --build build/release
exec build/release/workspace/tessera-cli --help
