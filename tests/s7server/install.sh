#!/bin/sh
# Installs the S7comm test server's packages, as package-lock.json pins them, into DEST/node_modules.
# node-snap7 carries the snap7 sources and is compiled here against the machine's own Node headers: npm takes
# nothing but the registry's packages (no prebuilt binary, no header download).
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DEST" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
cp "$here/package.json" "$here/package-lock.json" "$1/"
cd "$1"
npm_config_build_from_source=true npm_config_nodedir=/usr npm ci --no-audit --no-fund
