#!/usr/bin/env bash
# Sets up a Debian 12 machine for building and testing Quenlar: the build tools and
# libraries from Debian's packages, then JUCE, libsodium, libmpg123, libsoxr and the interface font.
# Run as root (or with sudo available). Idempotent: what is already there is left alone.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    # build tools
    build-essential cmake ninja-build ccache pkg-config dpkg-dev clang libclang-rt-14-dev
    # libsodium's build system is generated from its source package at setup time
    autoconf automake libtool
    # JUCE's Linux dependencies, and the system codec and image libraries Debian's JUCE uses
    libasound2-dev libcurl4-openssl-dev libfontconfig1-dev libfreetype-dev libx11-dev
    libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libflac-dev libvorbis-dev libogg-dev libjpeg-dev libpng-dev zlib1g-dev
    # tests and benchmarks: GoogleTest, Google Benchmark, the loudness reference library,
    # a virtual display, an MP3 encoder for test files, openssl for the test HTTPS server's
    # certificate, lilv's lv2info and the LV2 core description files (where hosts find plug-in classes)
    # to list the LV2 bundle, and npm for the font package
    googletest libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev xvfb xauth lame
    openssl lilv-utils lv2-dev
    # sox converts test files and times its own rate conversion, as an independent reference
    sox
    ca-certificates curl
)

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ! command -v npm > /dev/null; then
    missing+=(npm)
fi

if [[ ${#missing[@]} -gt 0 ]]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$here/scripts/fetch-juce.sh"
"$here/scripts/fetch-libsodium.sh"
"$here/scripts/fetch-mpg123.sh"
"$here/scripts/fetch-soxr.sh"
"$here/scripts/fetch-font.sh"
