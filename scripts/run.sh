#!/usr/bin/env bash
# The main job: sets everything up, builds Quenlar, installs the VST3 and LV2 plug-ins into
# the user's plug-in folders (~/.vst3, ~/.lv2) where DAWs find them and the console program
# `quenlar` into ~/.local/bin, and starts the standalone app.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/setup.sh"
"$here/scripts/build.sh" release Quenlar_VST3 Quenlar_LV2 Quenlar_Standalone QuenlarCli QuenlarInsert_VST3 QuenlarInsert_LV2

artefacts=$here/build/release/Quenlar_artefacts/Release
bundle=$artefacts/VST3/Quenlar.vst3
app=$artefacts/Standalone/Quenlar
vst3_folder=$HOME/.vst3
lv2_bundle=$artefacts/LV2/Quenlar.lv2
lv2_folder=$HOME/.lv2
cli=$here/build/release/source/cli/QuenlarCli_artefacts/Release/quenlar
bin_folder=$HOME/.local/bin

mkdir -p "$vst3_folder"
rm -rf "$vst3_folder/Quenlar.vst3.new"
cp -R "$bundle" "$vst3_folder/Quenlar.vst3.new"
mkdir -p "$vst3_folder/Quenlar.vst3.new/Contents/Resources"
cp "$here/.deps/jost/OFL.txt" "$vst3_folder/Quenlar.vst3.new/Contents/Resources/Jost-OFL.txt"
cp "$here/.deps/libsodium-1.0.18-1+deb12u1-install/LICENSE" "$vst3_folder/Quenlar.vst3.new/Contents/Resources/libsodium-LICENSE.txt"
cp "$here/.deps/mpg123-1.31.2-1+deb12u1-install/COPYING" "$vst3_folder/Quenlar.vst3.new/Contents/Resources/libmpg123-COPYING.txt"
cp "$here/.deps/libsoxr-0.1.3-4-install/NOTICE" "$vst3_folder/Quenlar.vst3.new/Contents/Resources/libsoxr-NOTICE.txt"
rm -rf "$vst3_folder/Quenlar.vst3"
mv "$vst3_folder/Quenlar.vst3.new" "$vst3_folder/Quenlar.vst3"
echo "Installed the Quenlar VST3 plug-in into $vst3_folder/Quenlar.vst3"

mkdir -p "$lv2_folder"
rm -rf "$lv2_folder/Quenlar.lv2.new"
cp -R "$lv2_bundle" "$lv2_folder/Quenlar.lv2.new"
cp "$here/.deps/jost/OFL.txt" "$lv2_folder/Quenlar.lv2.new/Jost-OFL.txt"
cp "$here/.deps/libsodium-1.0.18-1+deb12u1-install/LICENSE" "$lv2_folder/Quenlar.lv2.new/libsodium-LICENSE.txt"
cp "$here/.deps/mpg123-1.31.2-1+deb12u1-install/COPYING" "$lv2_folder/Quenlar.lv2.new/libmpg123-COPYING.txt"
cp "$here/.deps/libsoxr-0.1.3-4-install/NOTICE" "$lv2_folder/Quenlar.lv2.new/libsoxr-NOTICE.txt"
rm -rf "$lv2_folder/Quenlar.lv2"
mv "$lv2_folder/Quenlar.lv2.new" "$lv2_folder/Quenlar.lv2"
echo "Installed the Quenlar LV2 plug-in into $lv2_folder/Quenlar.lv2"

# Quenlar Insert beside Quenlar, in both formats; it carries only the font's notice.
insert_artefacts=$here/build/release/QuenlarInsert_artefacts/Release

install_bundle() {
    local built=$1 folder=$2 name=$3 notices=$4
    rm -rf "$folder/$name.new"
    cp -R "$built" "$folder/$name.new"
    mkdir -p "$folder/$name.new/$notices"
    cp "$here/.deps/jost/OFL.txt" "$folder/$name.new/$notices/Jost-OFL.txt"
    rm -rf "${folder:?}/$name"
    mv "$folder/$name.new" "$folder/$name"
    echo "Installed $name into $folder"
}

install_bundle "$insert_artefacts/VST3/Quenlar Insert.vst3" "$vst3_folder" "Quenlar Insert.vst3" Contents/Resources
install_bundle "$insert_artefacts/LV2/Quenlar Insert.lv2" "$lv2_folder" "Quenlar Insert.lv2" .

# Copied beside and renamed over the old one, so a running quenlar is never overwritten.
mkdir -p "$bin_folder"
cp "$cli" "$bin_folder/quenlar.new"
mv "$bin_folder/quenlar.new" "$bin_folder/quenlar"
echo "Installed the console program into $bin_folder/quenlar (try: quenlar --help)"

case ":${PATH:-}:" in
    *":$bin_folder:"*) ;;
    *) echo "Note: $bin_folder is not on your PATH; add it to run quenlar by name." ;;
esac

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display is available here, so the standalone app is not started."
    echo "On a desktop, start it with: $app"
    exit 0
fi

echo "Starting the standalone app: $app"
exec "$app"
