#!/bin/sh
# Installs the Debian packages the build, the tests and the program need, when any is missing.
set -eu
PACKAGES="cmake ninja-build g++ pkg-config libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-svg-dev libgl-dev libcurl4-openssl-dev libssl-dev xvfb xauth iputils-ping
dpkg-dev file lintian desktop-file-utils appstream clang-14 libclang-rt-14-dev"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
