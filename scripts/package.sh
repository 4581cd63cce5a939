#!/usr/bin/env bash
# Builds the Debian source and binary packages from the files git tracks, as
# a fresh clone would hold them (with this work tree's edits), in build/deb/,
# and runs lintian on them: any error or warning fails.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
out=build/deb
tree=$out/zendrilo-$upstream
rm -rf "$out"
mkdir -p "$tree"
git ls-files -z | tar -cf - --null --ignore-failed-read -T - 2>/dev/null | tar -xf - -C "$tree"
tar -czf "$out/zendrilo_$upstream.orig.tar.gz" -C "$out" --exclude="zendrilo-$upstream/debian" \
    "zendrilo-$upstream"

# The tree's path is the same on every run, so the compiler cache still hits
# through the archive flags' -ffile-prefix-map.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
(cd "$tree" && dpkg-buildpackage -us -uc -j"$(nproc)")

changes=$out/zendrilo_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes
lintian -EIL +pedantic --fail-on error,warning "$changes"
# Control flow protection is compiled in, but Debian 12's C start files
# carry no IBT/SHSTK note, so no binary linked there has it (dpkg's own
# neither); the other checks must pass.
hardening-check --nocfprotection "$tree"/debian/zendrilo/usr/bin/{Zendrilo,zendrilo-cli,zendrilo-thumbnailer}
ls "$out"/*.deb
