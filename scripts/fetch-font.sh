#!/usr/bin/env bash
# Fetches the Jost Regular font (and its SIL OFL notice) from the npm package that
# publishes it, and checks the font's checksum. Idempotent.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps=${QUENLAR_DEPS_DIR:-$here/.deps}
target=$deps/jost
font=$target/Jost_400Regular.ttf
notice=$target/OFL.txt
font_sha256=5a2728ff94598c006a0f262d367216598076dc269fe20f78044843ef08b3842f

if [[ -f $font && -f $notice ]] && [[ $(sha256sum "$font" | cut -d' ' -f1) == "$font_sha256" ]]; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "fetch-font: fetching @expo-google-fonts/jost@0.4.2"
(cd "$work" && npm pack --silent @expo-google-fonts/jost@0.4.2 > pack.log)
tar -xzf "$work"/expo-google-fonts-jost-0.4.2.tgz -C "$work"

actual=$(sha256sum "$work/package/400Regular/Jost_400Regular.ttf" | cut -d' ' -f1)
if [[ $actual != "$font_sha256" ]]; then
    echo "fetch-font: checksum mismatch for Jost_400Regular.ttf" >&2
    exit 1
fi

mkdir -p "$target"
cp "$work/package/400Regular/Jost_400Regular.ttf" "$font"
cp "$work/package/LICENSE_FONT" "$notice"
echo "fetch-font: font stored in $target"
