#!/usr/bin/env bash
# `tessera-cli compile` of the largest project that fits bank 2 against the parse-only floor, both as whole
# processes. Run from a Release build folder: bench/compile_vs_floor.sh build/release
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
project=${TESSERA_BENCH_PROJECT:-$(mktemp -d)/project}
# The compile benchmark writes the project on first use.
TESSERA_BENCH_PROJECT=$project "$build/bench/compile_bench" --benchmark_filter=BM_ParseProjectFiles \
    --benchmark_min_time=0.01 >/dev/null
out=$(mktemp -d)
"$here/compare_processes.sh" "$build/workspace/tessera-cli compile '$project' --out '$out'" \
    "$build/bench/parse_floor_process '$project'"
