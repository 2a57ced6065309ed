#!/usr/bin/env bash
# Fetches libsodium 1.0.18 as Debian packages it (source package "libsodium"
# 1.0.18-1+deb12u1 from the bookworm suite), unpacks it with Debian's patches applied and
# builds it as a static library of position-independent code. Debian's own libsodium.a is
# not position-independent, so it cannot go into the plug-in's shared module. Idempotent:
# a verified, installed build is left alone.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/debian-source.sh
source "$here/scripts/debian-source.sh"
deps=${QUENLAR_DEPS_DIR:-$here/.deps}
version=1.0.18-1+deb12u1
target=$deps/libsodium-$version-install
stamp=$target/.quenlar-verified

declare -A expected=(
    [libsodium_1.0.18-1+deb12u1.dsc]=2c23c57b5a9385dab5a1916014c9b5f2cdd7dadeb8a35b28c1bfb603ce7095c4
    [libsodium_1.0.18.orig.tar.gz]=d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4
    [libsodium_1.0.18-1+deb12u1.debian.tar.xz]=f410474e46346b06b162defa05b1be26906aeed6cf309e3d4ebe30b4d1350733
)

if [[ -f $stamp ]]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fetch_debian_source fetch-libsodium libsodium "$version" bookworm "$work" expected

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

# The prefix is baked into the installed pkg-config file only, which nothing here reads,
# so the finished tree can move into place.
install_built_library fetch-libsodium "$work" "$target" "$stamp" LICENSE
