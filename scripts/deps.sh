#!/bin/sh
# Installs the Debian packages the build, the tests and the program need, when any is missing.
set -eu
PACKAGES="cmake ninja-build g++ pkg-config libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev libcurl4-openssl-dev libssl-dev xvfb xauth iputils-ping
dpkg-dev file lintian desktop-file-utils appstream clang-14 libclang-rt-14-dev make python3 poppler-utils"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# The S7comm test server is built from source by npm with the machine's own Node headers. Node may come from
# elsewhere with npm and the headers inside (it then conflicts with Debian's npm), so look for the programs.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1 || [ ! -f /usr/include/node/node_api.h ]; then
    missing="$missing nodejs npm libnode-dev"
fi
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
