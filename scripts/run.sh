#!/usr/bin/env bash
# The main job: sets everything up, builds Quenlar, installs the VST3 plug-in into the
# user's VST3 folder (~/.vst3) where DAWs find it, and starts the standalone app.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/setup.sh"
"$here/scripts/build.sh" release Quenlar_VST3 Quenlar_Standalone

artefacts=$here/build/release/Quenlar_artefacts/Release
bundle=$artefacts/VST3/Quenlar.vst3
app=$artefacts/Standalone/Quenlar
vst3_folder=$HOME/.vst3

mkdir -p "$vst3_folder"
rm -rf "$vst3_folder/Quenlar.vst3.new"
cp -R "$bundle" "$vst3_folder/Quenlar.vst3.new"
mkdir -p "$vst3_folder/Quenlar.vst3.new/Contents/Resources"
cp "$here/.deps/jost/OFL.txt" "$vst3_folder/Quenlar.vst3.new/Contents/Resources/Jost-OFL.txt"
cp "$here/.deps/libsodium-1.0.18-1+deb12u1-install/LICENSE" "$vst3_folder/Quenlar.vst3.new/Contents/Resources/libsodium-LICENSE.txt"
rm -rf "$vst3_folder/Quenlar.vst3"
mv "$vst3_folder/Quenlar.vst3.new" "$vst3_folder/Quenlar.vst3"
echo "Installed the Quenlar VST3 plug-in into $vst3_folder/Quenlar.vst3"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display is available here, so the standalone app is not started."
    echo "On a desktop, start it with: $app"
    exit 0
fi

echo "Starting the standalone app: $app"
exec "$app"
