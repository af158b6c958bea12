#!/bin/sh
# Speed of a headless autoplay run with the frames nobody reads left undrawn against the same run
# drawing every frame (--draw-all): game seconds per real second for each, and their ratio.
#
#   tools/bench-autoplay.sh [BUILD_DIR] [GAMES] [SEED]     (defaults: build 5 1)
#
# Both runs play the same seeded games at the default headless output (405 x 720); the game time is
# the trace's last record, the real time the run's wall clock.
set -eu
build=${1:-build}
games=${2:-5}
seed=${3:-1}
game="$build/tilvane"
[ -x "$game" ] || { echo "bench-autoplay: no game at $game (build it first)" >&2; exit 1; }
scratch=$(mktemp -d /tmp/tilvane-bench-autoplay-XXXXXX)
trap 'rm -rf "$scratch"' EXIT INT TERM

# run NAME [options...]: prints "game_seconds real_seconds"
run() {
    name=$1
    shift
    start=$(date +%s.%N)
    "$game" --headless --autoplay "$games" --seed "$seed" --data-dir "$scratch/$name" \
        --trace "$scratch/$name.jsonl" "$@" >"$scratch/$name.log" 2>&1 ||
        { echo "bench-autoplay: the $name run failed:" >&2; cat "$scratch/$name.log" >&2; exit 1; }
    end=$(date +%s.%N)
    game_time=$(tail -n 1 "$scratch/$name.jsonl" | sed 's/^{"t":\([0-9.e+-]*\),.*/\1/')
    awk -v g="$game_time" -v a="$start" -v b="$end" 'BEGIN { print g, b - a }'
}

skipped=$(run skipped)
drawn=$(run drawn --draw-all)
echo "$skipped $drawn" | awk -v games="$games" '{
    s = $1 / $2; d = $3 / $4
    printf "autoplay %d games: %.1f s of game time\n", games, $1
    printf "  drawing skipped: %8.1f game s per real s (%.3f s)\n", s, $2
    printf "  --draw-all:      %8.1f game s per real s (%.3f s)\n", d, $4
    printf "  skipped / drawn: %8.1f x\n", s / d
}'
