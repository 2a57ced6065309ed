#!/usr/bin/env bash
# Fetches libmpg123 1.31.2 as Debian packages it (source package "mpg123" 1.31.2-1+deb12u1,
# a security update of bookworm, so from the bookworm-security suite), unpacks it with
# Debian's patches applied and builds the decoding library alone as a static library of
# position-independent code. Debian ships libmpg123 as a shared library only, which the
# plug-in's module would then need beside it on every machine. Idempotent: a verified,
# installed build is left alone.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/debian-source.sh
source "$here/scripts/debian-source.sh"
deps=${QUENLAR_DEPS_DIR:-$here/.deps}
version=1.31.2-1+deb12u1
target=$deps/mpg123-$version-install
stamp=$target/.quenlar-verified

declare -A expected=(
    [mpg123_1.31.2-1+deb12u1.dsc]=a67b2daf33ecf2d2a720e0cd721ac44828f1edee644abac34d8022819abbbb1a
    [mpg123_1.31.2.orig.tar.bz2]=b17f22905e31f43b6b401dfdf6a71ed11bb7d056f68db449d70b9f9ae839c7de
    [mpg123_1.31.2.orig.tar.bz2.asc]=c5626e0dfba78b7e5766616ad5acc90e6729510ab0d86276a25ee46bef96902a
    [mpg123_1.31.2-1+deb12u1.debian.tar.xz]=9fc7eeeb4be67525fb7901022955b646832f095499612672ad7c24a1b3303599
)

if [[ -f $stamp ]]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fetch_debian_source fetch-mpg123 mpg123 "$version" bookworm-security "$work" expected

dpkg-source --no-check -x "$work/src/mpg123_$version.dsc" "$work/tree" > "$work/unpack.log"

echo "fetch-mpg123: building a static, position-independent libmpg123"
rm -rf "$target" "$target.tmp"
mkdir -p "$deps"
# The tarball carries its generated build system. Only the decoding library is built: no
# audio output, no loadable modules, no network streams. The CPU choice is configure's own
# for the machine's architecture (on x86-64: every x86-64 decoder, chosen at run time).
build() {
    cd "$work/tree"
    ./configure --disable-shared --enable-static --with-pic --with-audio=dummy --with-default-audio=dummy \
        --disable-modules --with-network=none --disable-network --disable-equalizer \
        --prefix="$target.tmp" > "$work/build.log" 2>&1
    make -j2 src/libmpg123/libmpg123.la >> "$work/build.log" 2>&1
    mkdir -p "$target.tmp/lib" "$target.tmp/include"
    cp src/libmpg123/.libs/libmpg123.a "$target.tmp/lib/"
    cp src/libmpg123/mpg123.h src/libmpg123/fmt123.h "$target.tmp/include/"
}

install_built_library fetch-mpg123 "$work" "$target" "$stamp" COPYING
