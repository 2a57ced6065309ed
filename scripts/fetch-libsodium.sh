#!/usr/bin/env bash
# Fetches libsodium 1.0.18 as Debian packages it (source package "libsodium"
# 1.0.18-1+deb12u1 from the bookworm suite), unpacks it with Debian's patches applied and
# builds it as a static library of position-independent code. Debian's own libsodium.a is
# not position-independent, so it cannot go into the plug-in's shared module. Idempotent:
# a verified, installed build is left alone.
#
# The archive address is read from this machine's own apt sources; apt runs with a
# private configuration so the machine's own package lists are not touched.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps=${QUENLAR_DEPS_DIR:-$here/.deps}
version=1.0.18-1+deb12u1
target=$deps/libsodium-$version-install
stamp=$target/.quenlar-verified

declare -A expected=(
    [libsodium_1.0.18-1+deb12u1.dsc]=2c23c57b5a9385dab5a1916014c9b5f2cdd7dadeb8a35b28c1bfb603ce7095c4
    [libsodium_1.0.18.orig.tar.gz]=d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4
    [libsodium_1.0.18-1+deb12u1.debian.tar.xz]=f410474e46346b06b162defa05b1be26906aeed6cf309e3d4ebe30b4d1350733
)

# The licence notice came later than the first builds; a tree without it is built again.
if [[ -f $stamp && -f $target/LICENSE ]]; then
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
    echo "fetch-libsodium: no Debian archive found in this machine's apt sources" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri bookworm main" > "$work/sources.list"

apt_private=(
    -o Dir::Etc::SourceList="$work/sources.list"
    -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/lists"
    -o Dir::Cache="$work/cache"
    -o APT::Sandbox::User=root
)

echo "fetch-libsodium: fetching the libsodium $version source package"
apt-get "${apt_private[@]}" -q update > "$work/update.log"
(cd "$work/src" && apt-get "${apt_private[@]}" -q source --download-only "libsodium=$version" > "$work/source.log")

for name in "${!expected[@]}"; do
    actual=$(sha256sum "$work/src/$name" | cut -d' ' -f1)
    if [[ $actual != "${expected[$name]}" ]]; then
        echo "fetch-libsodium: checksum mismatch for $name" >&2
        exit 1
    fi
done

dpkg-source --no-check -x "$work/src/libsodium_$version.dsc" "$work/tree" > "$work/unpack.log"

echo "fetch-libsodium: building a static, position-independent libsodium"
rm -rf "$target" "$target.tmp"
mkdir -p "$deps"
# The upstream tarball carries no generated build system; Debian's build makes it with
# autoreconf too.
build() {
    cd "$work/tree"
    autoreconf -fi > "$work/build.log" 2>&1
    ./configure --disable-shared --enable-static --with-pic --prefix="$target.tmp" >> "$work/build.log" 2>&1
    make -j2 install >> "$work/build.log" 2>&1
}

if ! (set -e; build); then
    tail -n 40 "$work/build.log" >&2
    exit 1
fi

# The library goes into the plug-in, so its notice goes beside it (scripts/run.sh).
cp "$work/tree/LICENSE" "$target.tmp/LICENSE"

# The prefix is baked into the installed pkg-config file only, which nothing here reads,
# so the finished tree can move into place.
mv "$target.tmp" "$target"
touch "$stamp"
echo "fetch-libsodium: libsodium installed into $target"
