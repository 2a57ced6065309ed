#!/usr/bin/env bash
# Fetches libsoxr 0.1.3 as Debian packages it (source package "libsoxr" 0.1.3-4 from the
# bookworm suite), unpacks it with Debian's patches applied and builds it as a static library
# of position-independent code. Debian ships libsoxr as a shared library only, which the
# plug-in's module would then need beside it on every machine. Idempotent: a verified,
# installed build is left alone.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/debian-source.sh
source "$here/scripts/debian-source.sh"
deps=${QUENLAR_DEPS_DIR:-$here/.deps}
version=0.1.3-4
target=$deps/libsoxr-$version-install
stamp=$target/.quenlar-verified

declare -A expected=(
    [libsoxr_0.1.3-4.dsc]=ce1af0b2dda238ffb7ad2ccea606d132d4153a2bf1b63994fcebc7e0a8db8970
    [libsoxr_0.1.3.orig.tar.xz]=b111c15fdc8c029989330ff559184198c161100a59312f5dc19ddeb9b5a15889
    [libsoxr_0.1.3-4.debian.tar.xz]=ae691692ccee841407c2fc7ebb2f25908ccd0adb256cf55944c71325cef14e71
)

if [[ -f $stamp ]]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fetch_debian_source fetch-soxr libsoxr "$version" bookworm "$work" expected

dpkg-source --no-check -x "$work/src/libsoxr_$version.dsc" "$work/tree" > "$work/unpack.log"

echo "fetch-soxr: building a static, position-independent libsoxr"
rm -rf "$target" "$target.tmp"
mkdir -p "$deps"
# Quenlar converts at the very-high-quality setting only, which runs on the double-precision
# constant-rate engines (plain and SIMD, the latter chosen at run time by the CPU), so the
# single-precision and variable-rate engines stay out. No OpenMP: the library's threads would
# share the machine with the loader's own, and a conversion runs on one loader thread anyway.
# No libsamplerate-like interface, tests or examples.
build() {
    cmake -S "$work/tree" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
        -DWITH_VR32=OFF -DWITH_CR32=OFF -DWITH_CR32S=OFF -DWITH_CR64=ON -DWITH_CR64S=ON \
        -DWITH_DEV_TRACE=OFF -DCMAKE_INSTALL_PREFIX="$target.tmp" > "$work/build.log" 2>&1
    cmake --build "$work/build" -j2 >> "$work/build.log" 2>&1
    mkdir -p "$target.tmp/lib" "$target.tmp/include"
    cp "$work/build/src/libsoxr.a" "$target.tmp/lib/"
    cp "$work/tree/src/soxr.h" "$target.tmp/include/"
    # The notice installed beside the plug-in: the library's own licence statement followed
    # by the LGPL 2.1 it refers to.
    cat "$work/tree/LICENCE" "$work/tree/COPYING.LGPL" > "$work/tree/NOTICE"
}

install_built_library fetch-soxr "$work" "$target" "$stamp" NOTICE
