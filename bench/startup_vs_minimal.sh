#!/usr/bin/env bash
# The desktop program's start until its main window is painted, against a minimal Qt Widgets program, both as
# whole processes under the same X server (DISPLAY, or a private Xvfb started here).
# Run from the top of the tree: bench/startup_vs_minimal.sh build/release
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :77 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb' EXIT
    export DISPLAY=:77
    sleep 1
fi
export QT_QPA_PLATFORM=xcb
workspace=$(mktemp -d)
TESSERA_BENCH_WORKSPACE=$workspace "$build/bench/startup_probe_process" # creates the workspace's folders once
export TESSERA_BENCH_WORKSPACE=$workspace
"$here/compare_processes.sh" "$build/bench/startup_probe_process" "$build/bench/minimal_window_process"
