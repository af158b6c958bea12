#!/usr/bin/env bash
# Start-up time of the game next to its yardstick, headless: `tilvane --headless --frames 1`
# (process start, the start hook, the main menu's first frame drawn, the normal end) against
# bench/tilvane-minimal-sdl-start (SDL video on the dummy driver, one sprite-sheet PNG decoded and
# drawn once, end). Each runs RUNS times (default 10), interleaved. Printed per program: the median
# time from exec to its first drawn frame (each writes that moment to stderr), the median time
# from exec to exit, the largest peak resident memory; then the ratios against the goals.
#
# Usage: tools/bench-start.sh [BUILD_DIR] [RUNS]     (BUILD_DIR defaults to build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
game="$build/tilvane"
minimal="$build/bench/tilvane-minimal-sdl-start"
sheet="$build/resources/iphone/1000_0.png"
for f in "$game" "$minimal" "$sheet"; do
    [[ -e "$f" ]] || { echo "bench-start: $f is missing (build first)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Where the build has it, the flag that makes a headless run draw every frame: the menu's first
# frame must be drawn to count.
draw=()
if "$game" --help | grep -q -- '--draw-all'; then
    draw=(--draw-all)
fi
game_cmd=("$game" --headless --frames 1 --verbose "${draw[@]}" --data-dir "$scratch/data")
# The game starts on a data folder it has seen before, as every start but the first does.
"${game_cmd[@]}" >/dev/null 2>&1

# Runs "$@" once; prints "<us to first frame> <us to exit> <peak KiB>".
measure() {
    local begin end frame
    begin=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$scratch/rss" "$@" >/dev/null 2>"$scratch/err" || {
        echo "bench-start: '$*' failed:" >&2
        cat "$scratch/err" >&2
        exit 1
    }
    end=$(date +%s%N)
    frame=$(sed -n 's/.*first frame done at \([0-9]*\)\.\([0-9]*\) s.*/\1\2/p' "$scratch/err" | head -n 1)
    [[ -n "$frame" ]] || { echo "bench-start: '$*' did not report its first frame" >&2; exit 1; }
    echo "$(( (frame - begin) / 1000 )) $(( (end - begin) / 1000 )) $(tail -n 1 "$scratch/rss")"
}

# Medians of the first two columns and the largest third, over lines "<us> <us> <KiB>": ms ms MiB.
summarise() {
    awk '{ a[NR] = $1; b[NR] = $2; if ($3 > m) m = $3 }
        function median(v, n,    i, j, t) {
            for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
            return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        END { printf "%.1f %.1f %.1f\n", median(a, NR) / 1000, median(b, NR) / 1000, m / 1024 }'
}

game_runs=""
minimal_runs=""
for ((i = 0; i < runs; ++i)); do
    # Interleaved, so that a busy moment of the machine weighs on both alike.
    game_runs+="$(measure "${game_cmd[@]}")"$'\n'
    minimal_runs+="$(measure "$minimal" "$sheet")"$'\n'
done
read -r game_frame game_exit game_mib < <(printf '%s' "$game_runs" | summarise)
read -r minimal_frame minimal_exit minimal_mib < <(printf '%s' "$minimal_runs" | summarise)
printf '%d runs each; medians from exec; largest peak RSS\n' "$runs"
printf '%-30s %10s %10s %9s\n' "" "1st frame" "exit" "peak"
printf '%-30s %7.1f ms %7.1f ms %5.1f MiB\n' "tilvane --headless --frames 1" "$game_frame" "$game_exit" "$game_mib"
printf '%-30s %7.1f ms %7.1f ms %5.1f MiB\n' "minimal SDL2 program" "$minimal_frame" "$minimal_exit" "$minimal_mib"
awk -v gf="$game_frame" -v mf="$minimal_frame" -v ge="$game_exit" -v me="$minimal_exit" -v r="$game_mib" \
    'BEGIN { printf "first frame: %.2fx the yardstick (goal <= 2x); to exit: %.2fx; peak %.1f MiB (goal <= 60)\n",
             gf / mf, ge / me, r }'
