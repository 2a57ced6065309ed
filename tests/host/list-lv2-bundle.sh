#!/usr/bin/env bash
# Lists the built LV2 bundle with lilv's lv2info as an LV2 host reads it (the bundle's folder
# and the system's LV2 core description files, where plug-in classes are defined, and nothing else)
# and checks what the listing says: the plug-in's name, its class, no author e-mail, a
# stereo output and the audio inputs (by default Quenlar: an instrument with none; Quenlar
# Insert is a plain plug-in with a stereo input).
#   list-lv2-bundle.sh BUNDLE URI [NAME CLASS AUDIO_INPUTS]
set -euo pipefail

bundle=${1:?bundle folder}
uri=${2:?plug-in URI}
name=${3:-Quenlar}
class=${4:-Instrument Plugin}
inputs=${5:-0}

listing=$(LV2_PATH=/usr/lib/lv2:$(cd "$(dirname "$bundle")" && pwd) lv2info "$uri")
printf '%s\n' "$listing"

fail() {
    echo "lv2info listing: $1" >&2
    exit 1
}

grep -Eq "^[[:space:]]*Name:[[:space:]]+$name\$" <<< "$listing" || fail "no plug-in named $name"
grep -Eq "^[[:space:]]*Class:[[:space:]]+$class\$" <<< "$listing" || fail "not of the class $class"
# An empty author mailbox reads as the description file's own address.
if grep -Eq '^[[:space:]]*Author Email:' <<< "$listing"; then
    fail "an author e-mail is listed: $(grep -E '^[[:space:]]*Author Email:' <<< "$listing")"
fi

# Counts the ports whose types (listed one per line under "Type:") include both given ones.
count_ports() {
    awk -v first="$1" -v second="$2" '
        /^[[:space:]]*Port [0-9]+:/ { if (a && b) n++; a = b = 0; inTypes = 0; next }
        /^[[:space:]]*Type:/ { inTypes = 1 }
        /^[[:space:]]*[A-Z][A-Za-z ]*:/ && !/^[[:space:]]*Type:/ { inTypes = 0 }
        inTypes && index($0, first) { a = 1 }
        inTypes && index($0, second) { b = 1 }
        END { if (a && b) n++; print n + 0 }' <<< "$listing"
}

audio_outputs=$(count_ports 'lv2core#AudioPort' 'lv2core#OutputPort')
audio_inputs=$(count_ports 'lv2core#AudioPort' 'lv2core#InputPort')
[[ $audio_outputs -eq 2 ]] || fail "$audio_outputs audio outputs instead of 2"
[[ $audio_inputs -eq $inputs ]] || fail "$audio_inputs audio inputs instead of $inputs"

echo "lv2info listing: $name, $class, no author e-mail, a stereo output and $inputs audio inputs"
