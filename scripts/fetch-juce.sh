#!/usr/bin/env bash
# Fetches JUCE 8.0.6 as Debian packages it (source package "juce" 8.0.6+ds-2 from the
# trixie suite) and unpacks it with Debian's patches applied, so that JUCE builds against
# the system's FLAC, Vorbis/Ogg, JPEG, PNG and zlib. Idempotent: a verified unpacked tree
# is left alone.
#
# The archive address is read from this machine's own apt sources; apt runs with a
# private configuration so the machine's own package lists are not touched.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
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

archive_uri() {
    # The first Debian archive URI of the machine's sources that is not the security archive,
    # from deb822 files and classic one-line lists alike.
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk '
            /^[Uu][Rr][Ii][Ss]:/ { uri = $2 }
            /^[Ss]uites:/        { suites = $0 }
            /^$/                 { if (uri != "" && suites !~ /security/ && suites ~ /(bookworm|trixie|stable)/) { print uri; exit } uri = ""; suites = "" }
            END                  { if (uri != "" && suites !~ /security/ && suites ~ /(bookworm|trixie|stable)/) print uri }
        ' "$f" | head -n 1
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; ++i) if ($i !~ /^\[/ && $i ~ /:\/\//) { print $i; exit } }' "$f"
    done
}

uri=$(archive_uri | head -n 1)
if [[ -z $uri ]]; then
    echo "fetch-juce: no Debian archive found in this machine's apt sources" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" > "$work/sources.list"

apt_private=(
    -o Dir::Etc::SourceList="$work/sources.list"
    -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/lists"
    -o Dir::Cache="$work/cache"
    -o APT::Sandbox::User=root
)

echo "fetch-juce: fetching the juce $version source package"
apt-get "${apt_private[@]}" -q update > "$work/update.log"
(cd "$work/src" && apt-get "${apt_private[@]}" -q source --download-only "juce=$version" > "$work/source.log")

for name in "${!expected[@]}"; do
    actual=$(sha256sum "$work/src/$name" | cut -d' ' -f1)
    if [[ $actual != "${expected[$name]}" ]]; then
        echo "fetch-juce: checksum mismatch for $name" >&2
        exit 1
    fi
done

rm -rf "$target" "$target.tmp"
mkdir -p "$deps"
dpkg-source --no-check -x "$work/src/juce_$version.dsc" "$target.tmp" > "$work/unpack.log"
mv "$target.tmp" "$target"
rm -f "$deps"/juce_*.orig.tar.*
touch "$stamp"
echo "fetch-juce: JUCE unpacked into $target"
