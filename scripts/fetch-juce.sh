#!/usr/bin/env bash
# Fetches JUCE 8.0.6 as Debian packages it (source package "juce" 8.0.6+ds-2 from the
# trixie suite) and unpacks it with Debian's patches applied, so that JUCE builds against
# the system's FLAC, Vorbis/Ogg, JPEG, PNG and zlib. Idempotent: a verified unpacked tree
# is left alone.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/debian-source.sh
source "$here/scripts/debian-source.sh"
deps=${QUENLAR_DEPS_DIR:-$here/.deps}
version=8.0.6+ds-2
target=$deps/juce-$version
stamp=$target/.quenlar-verified

declare -A expected=(
    [juce_8.0.6+ds-2.dsc]=875f60aa9810331de2b41dcc3b2d3af86dbcb8bbb4571b30d26e34cc3f96db58
    [juce_8.0.6+ds.orig.tar.xz]=4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef
    [juce_8.0.6+ds-2.debian.tar.xz]=98f781365d85d35639b5c47416b769c3d68ad9858c8559fc6c80bb95710976a1
)

if [[ -f $stamp ]]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fetch_debian_source fetch-juce juce "$version" trixie "$work" expected

rm -rf "$target" "$target.tmp"
mkdir -p "$deps"
dpkg-source --no-check -x "$work/src/juce_$version.dsc" "$target.tmp" > "$work/unpack.log"
mv "$target.tmp" "$target"
rm -f "$deps"/juce_*.orig.tar.*
touch "$stamp"
echo "fetch-juce: JUCE unpacked into $target"
