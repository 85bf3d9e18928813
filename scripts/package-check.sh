#!/bin/sh
# Builds the Debian package in the release build folder, checks it (lintian, the desktop entry, the AppStream
# metainfo), unpacks it into a temporary root and runs both programs from there as an installed copy.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCH=OFF
cmake --build build/release --target package

version=$(sed -n 's/^project(Tessera VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
deb=build/release/tessera_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package-check: $deb was not made" >&2; exit 1; }
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends: .*\)/\1/p'

lintian --fail-on error "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT INT TERM
dpkg-deb -x "$deb" "$root"
app_id=example.norvane.tessera
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
for f in usr/bin/tessera usr/bin/tessera-cli usr/share/tessera/LANGUAGE/English.lng \
         usr/share/icons/hicolor/scalable/apps/$app_id.svg usr/share/icons/hicolor/48x48/apps/$app_id.png \
         usr/share/man/man1/tessera-cli.1.gz usr/share/bash-completion/completions/tessera-cli; do
    [ -e "$root/$f" ] || { echo "package-check: /$f is missing from the package" >&2; exit 1; }
done

# The command-line program on a fixture project, in a workspace of its own.
cli="$root/usr/bin/tessera-cli"
"$cli" --version
ws="$root/workspace"
mkdir "$ws"
"$cli" new Plant --workspace "$ws"
cp "$top"/tests/data/compiler/full/*.xml "$ws/PROJECTS/Plant/"
"$cli" compile "$ws/PROJECTS/Plant"
"$cli" inspect "$ws/PROJECTS/Plant/bin/bank1.bin" > "$root/bank1.txt"
"$cli" inspect "$ws/PROJECTS/Plant/bin/bank2.bin" > "$root/bank2.txt"
echo "package-check: tessera-cli made and read back bank1.bin and bank2.bin"

# The desktop program offscreen until its main window is shown, as a user without a workspace yet.
mkdir "$root/home"
env -u TESSERA_WORKSPACE HOME="$root/home" XDG_DATA_HOME="$root/data" QT_QPA_PLATFORM=offscreen \
    timeout 120 "$root/usr/bin/tessera" --quit-after-show
for f in Tessera.xml MASTER PROJECTS LANGUAGE; do
    [ -e "$root/data/Tessera/$f" ] || { echo "package-check: the first start made no $f in the workspace" >&2; exit 1; }
done
echo "package-check: tessera showed its main window with the workspace $root/data/Tessera"
