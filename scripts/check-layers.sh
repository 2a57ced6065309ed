#!/usr/bin/env bash
# Checks that every room of source/ includes only its own layer and the layers below it.
# Fails naming the file and the include when a lower layer includes a higher one, and on a
# folder the table below does not know, so that a new room has to find its layer first.
#   scripts/check-layers.sh [source folder]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$here/source}

# The layers, bottom to top (the README's layout section lists the same).
declare -A layer=(
    # 1. pure pieces, no processor
    [basics]=1 [track]=1 [decoding]=1 [analysis]=1 [blindtest]=1 [exportfile]=1
    [alignsearch]=1 [version]=1 [sessionstate]=1
    #    and the Insert's group, switch schedule and live measurement
    [insertgroup]=1
    # 2. loading, handing tracks to an owner it declares
    [loading]=2
    # 3. the engine: the processor, its slots, playback, transport, the analysis worker, and
    #    the blind comparison it keeps for the window (blindstate)
    [engine]=3 [blindstate]=3
    #    and the Insert's processor
    [insert]=3
    # 4. jobs that use the engine through its operations
    [export]=4 [alignment]=4 [update]=4
    # 5. the window with its panels, and the console program
    [look]=5 [panels]=5 [editor]=5 [cli]=5
    #    and the Insert's window
    [insertwindow]=5
)

failures=0

fail() {
    echo "check-layers: $1" >&2
    failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    folder=${relative%%/*}

    if [[ $relative != */* ]]; then
        continue # the CMakeLists.txt beside the folders
    fi

    if [[ -z ${layer[$folder]:-} ]]; then
        fail "$relative: folder '$folder' has no layer in scripts/check-layers.sh"
        continue
    fi

    while IFS= read -r included; do
        [[ $included == */* ]] || continue # a header beside the file
        target=${included%%/*}

        if [[ -z ${layer[$target]:-} ]]; then
            fail "$relative includes \"$included\": folder '$target' has no layer"
        elif ((layer[$target] > layer[$folder])); then
            fail "$relative (layer ${layer[$folder]}, $folder) includes \"$included\" (layer ${layer[$target]}, $target)"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((failures > 0)); then
    echo "check-layers: $failures include(s) against the layers" >&2
    exit 1
fi

echo "check-layers: every include points to its own layer or one below"
