#!/bin/sh
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test, then
# builds the Debian package and checks it from an unpacked copy, and runs each fuzz target briefly.
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSERA_SANITIZE=ON -DTESSERA_BUILD_BENCH=OFF
cmake --build build/test
(cd build/test && ctest --output-on-failure -j 2)
./scripts/package-check.sh
# Every reader under libFuzzer for a short while; scripts/fuzz.sh SECONDS runs longer.
./scripts/fuzz.sh 10
