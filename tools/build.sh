#!/usr/bin/env bash
# Configures and builds one tree:
#   tools/build.sh DIR BUILD_TYPE [extra cmake args...] [-- target...]
# Without targets the whole tree is built. Compiles go through ccache when it is installed
# (tools/ccache-env.sh: the cache under ~/.cache, shared by every clone on the machine).
# TILVANE_JOBS sets the parallel jobs (default: the cores this process may use).
set -euo pipefail
dir=$1; type=$2; shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TILVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}
args=(); targets=()
while (($#)); do
    if [[ $1 == -- ]]; then shift; targets=("$@"); break; fi
    args+=("$1"); shift
done
if [[ -n "${JAVA_HOME:-}" ]] || ! command -v javac >/dev/null; then :; else
    export JAVA_HOME=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
fi
# shellcheck source=SCRIPTDIR/ccache-env.sh
source "$root/tools/ccache-env.sh"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${TILVANE_LAUNCHER_ARGS[@]}" \
    "${args[@]}" >/dev/null
if ((${#targets[@]})); then
    cmake --build "$root/$dir" -j "$jobs" --target "${targets[@]}"
else
    cmake --build "$root/$dir" -j "$jobs"
fi
