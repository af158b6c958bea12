#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan, libFuzzer; build-fuzz/) and runs each of them:
# first every input of fuzz/regressions/<name>/ once, as plain inputs, then a bounded fuzzing
# session from fuzz/corpus/<name>/. A crash, a sanitizer report, a failed assert, a hang or a
# leak fails the script; the input that did it is copied into fuzz/regressions/<name>/ so that
# it joins the regression cases (commit it with the fix).
#
#   tools/fuzz.sh [TARGET...]       the targets by name (TableMatrix, Base64, ...); all when none
#   tools/fuzz.sh --build-only      only builds them (./test times the build and the runs apart)
#   tools/fuzz.sh --no-build [...]  runs what build-fuzz/ holds without building first
#
# FUZZ_SECONDS  fuzzing time per target (default 25)
# FUZZ_JOBS     targets fuzzed at the same time, one process each (default 2, at most nproc)
# FUZZ_BUILD    the build tree (default build-fuzz)
# FUZZ_MAX_LEN  the largest input the fuzzer makes (default 16384; the regression inputs, some of
#               them hundreds of kilobytes, would otherwise set it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_step=1; run_step=1
case "${1:-}" in
    --build-only) run_step=0; shift ;;
    --no-build) build_step=0; shift ;;
esac
seconds=${FUZZ_SECONDS:-25}
max_len=${FUZZ_MAX_LEN:-16384}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-2}
((jobs > cores)) && jobs=$cores
build="$root/${FUZZ_BUILD:-build-fuzz}"

cc=$(command -v clang-14 || command -v clang || true)
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z "$cc" || -z "$cxx" ]]; then
    echo "fuzz: clang is needed (tools/install-deps.sh installs clang-14 and libclang-rt-14-dev)" >&2
    exit 1
fi
if [[ -z "${JAVA_HOME:-}" ]] && command -v javac >/dev/null; then
    export JAVA_HOME=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
fi
if ((build_step)); then
    # shellcheck source=SCRIPTDIR/ccache-env.sh
    source "$root/tools/ccache-env.sh"
    # The sanitizer ignore list changes what the compiler makes, and ccache does not read it.
    export CCACHE_EXTRAFILES=$root/fuzz/sanitizer-ignorelist.txt
    # Line tables only: the reports keep file and line, and the build skips the full debug
    # information; -O2 stays, as the executions per second decide how much a bounded run covers.
    # Files are named from the checkout, so a clone elsewhere hits the same ccache entries.
    flags="-O2 -gline-tables-only -fdebug-prefix-map=$root=."
    CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILVANE_FUZZ=ON \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
        "${TILVANE_LAUNCHER_ARGS[@]}" >/dev/null
    cmake --build "$build" -j "$((cores < 4 ? cores : 4))" --target fuzz-targets
fi
((run_step)) || exit 0

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in "$root"/fuzz/*Fuzz.cpp; do
        name=$(basename "$source" Fuzz.cpp)
        targets+=("$name")
    done
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
logs="$build/fuzz-logs"
mkdir -p "$logs"

# One target: regressions, then fuzzing. Its output goes to its log; the status is the result.
run_target() {
    local name=$1
    local lower=${name,,}
    local binary="$build/fuzz/${name}Fuzz"
    local seeds="$root/fuzz/corpus/$lower"
    local regressions="$root/fuzz/regressions/$lower"
    local work="$build/fuzz-corpus/$lower"
    local crashes="$build/fuzz-crashes/$lower"
    [[ -x "$binary" ]] || { echo "no fuzz target $name ($binary)"; return 1; }
    [[ -d "$seeds" ]] || { echo "no seed corpus $seeds"; return 1; }
    mkdir -p "$work" "$crashes" "$regressions"
    local cases=("$regressions"/*)
    if [[ -e "${cases[0]}" ]]; then
        echo "== $name: ${#cases[@]} regression inputs"
        "$binary" -timeout=10 -rss_limit_mb=2048 "${cases[@]}" || return 1
    fi
    echo "== $name: fuzzing for ${seconds}s"
    local status=0
    "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$work" "$seeds" "$regressions" || status=$?
    local artifact
    for artifact in "$crashes"/*; do
        [[ -e "$artifact" ]] || continue
        cp "$artifact" "$regressions/"
        echo "== $name: $(basename "$artifact") added to fuzz/regressions/$lower/"
        rm -f "$artifact"
        status=1
    done
    return $status
}

declare -A pids=()
failed=()
finish() {
    local pid=$1 name=${pids[$1]} status=0
    wait "$pid" || status=$?
    unset "pids[$pid]"
    local execs
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || true)
    if [[ $status -eq 0 ]]; then
        printf 'fuzz: %-18s ok, %s executions\n' "$name" "${execs:-?}"
    else
        printf 'fuzz: %-18s FAILED (log: %s)\n' "$name" "$logs/$name.log"
        tail -n 40 "$logs/$name.log"
        failed+=("$name")
    fi
}

for name in "${targets[@]}"; do
    while ((${#pids[@]} >= jobs)); do
        wait -n -p done_pid || true
        finish "$done_pid"
    done
    run_target "$name" >"$logs/$name.log" 2>&1 &
    pids[$!]=$name
done
while ((${#pids[@]} > 0)); do
    wait -n -p done_pid || true
    finish "$done_pid"
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets ok"
