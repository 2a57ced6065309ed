#!/usr/bin/env bash
# Configures and builds one build of the tree.
#   scripts/build.sh release [targets...]   optimised build: plug-in, standalone, tests, benchmarks
#   scripts/build.sh asan [targets...]      clang, AddressSanitizer + UBSan, tests and fuzzers
#   scripts/build.sh tsan [targets...]      clang, ThreadSanitizer, tests
# The build folder is build/<name>. Without targets everything is built.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?build name: release, asan or tsan}
shift
folder=$here/build/$name

case $name in
    release)
        options=(-DCMAKE_BUILD_TYPE=Release)
        ;;
    asan)
        export CC=clang CXX=clang++
        options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLAR_SANITIZE=address -DQUENLAR_BUILD_FUZZERS=ON
                 -DQUENLAR_BUILD_BENCHMARKS=OFF -DQUENLAR_BUILD_STANDALONE=OFF)
        ;;
    tsan)
        export CC=clang CXX=clang++
        options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLAR_SANITIZE=thread
                 -DQUENLAR_BUILD_BENCHMARKS=OFF -DQUENLAR_BUILD_STANDALONE=OFF)
        ;;
    *)
        echo "build: unknown build '$name'" >&2
        exit 2
        ;;
esac

if [[ ! -f $folder/build.ninja ]]; then
    cmake -S "$here" -B "$folder" -G Ninja "${options[@]}"
fi

cmake --build "$folder" -- "$@"
