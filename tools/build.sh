#!/usr/bin/env bash
# Configures and builds one tree: tools/build.sh DIR BUILD_TYPE [extra cmake args...]
set -euo pipefail
dir=$1; type=$2; shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
if [[ -n "${JAVA_HOME:-}" ]] || ! command -v javac >/dev/null; then :; else
    export JAVA_HOME=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
fi
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$root/$dir" -j "$jobs"
