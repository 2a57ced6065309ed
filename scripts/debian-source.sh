#!/usr/bin/env bash
# Sourced by the fetch scripts: downloads one of Debian's source packages with apt and checks
# every downloaded file against the sha256 the caller expects.
#
# The archive address is read from this machine's own apt sources; apt runs with a private
# configuration so the machine's own package lists are not touched.

debian_archive_uri() {
    # The first Debian archive URI of the machine's sources, from deb822 files and classic
    # one-line lists alike: the security archive's with the argument "security", otherwise
    # the first that is not the security archive.
    local want=${1:-main} f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk -v want="$want" '
            function wanted(suites) {
                return want == "security" ? suites ~ /security/ : suites !~ /security/ && suites ~ /(bookworm|trixie|stable)/
            }
            /^[Uu][Rr][Ii][Ss]:/ { uri = $2 }
            /^[Ss]uites:/        { suites = $0 }
            /^$/                 { if (uri != "" && wanted(suites)) { print uri; exit } uri = ""; suites = "" }
            END                  { if (uri != "" && wanted(suites)) print uri }
        ' "$f" | head -n 1
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        awk -v want="$want" '$1 == "deb" && ((want == "security") == ($0 ~ /security/)) { for (i = 2; i <= NF; ++i) if ($i !~ /^\[/ && $i ~ /:\/\//) { print $i; exit } }' "$f"
    done
}

# fetch_debian_source TOOL PACKAGE VERSION SUITE WORK EXPECTED
#   Downloads source package PACKAGE=VERSION from SUITE into WORK/src, where EXPECTED names an
#   associative array of file name -> sha256 that must cover every file. A SUITE ending in
#   "-security" is read from the security archive. TOOL prefixes the messages. Exits the
#   calling script on any failure.
fetch_debian_source() {
    local tool=$1 package=$2 version=$3 suite=$4 work=$5
    local -n checksums=$6
    local uri name actual

    if [[ $suite == *-security ]]; then
        uri=$(debian_archive_uri security | head -n 1)
    else
        uri=$(debian_archive_uri | head -n 1)
    fi
    if [[ -z $uri ]]; then
        echo "$tool: no Debian archive found in this machine's apt sources" >&2
        exit 1
    fi

    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" > "$work/sources.list"

    local apt_private=(
        -o Dir::Etc::SourceList="$work/sources.list"
        -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists="$work/lists"
        -o Dir::Cache="$work/cache"
        -o APT::Sandbox::User=root
    )

    echo "$tool: fetching the $package $version source package"
    apt-get "${apt_private[@]}" -q update > "$work/update.log"
    (cd "$work/src" && apt-get "${apt_private[@]}" -q source --download-only "$package=$version" > "$work/source.log")

    for name in "${!checksums[@]}"; do
        actual=$(sha256sum "$work/src/$name" | cut -d' ' -f1)
        if [[ $actual != "${checksums[$name]}" ]]; then
            echo "$tool: checksum mismatch for $name" >&2
            exit 1
        fi
    done
}

# install_built_library TOOL WORK TARGET STAMP NOTICE
#   Runs the caller's `build` function, which installs into TARGET.tmp and logs to
#   WORK/build.log; on failure shows the log's end and exits the calling script. Otherwise
#   copies the library's licence notice NOTICE (a file of WORK/tree) beside it, since the
#   library goes into the plug-in (scripts/run.sh), moves the finished tree into place and
#   stamps it verified.
install_built_library() {
    local tool=$1 work=$2 target=$3 stamp=$4 notice=$5

    if ! (set -e; build); then
        tail -n 40 "$work/build.log" >&2
        exit 1
    fi

    cp "$work/tree/$notice" "$target.tmp/$notice"
    mv "$target.tmp" "$target"
    touch "$stamp"
    echo "$tool: installed into $target"
}
