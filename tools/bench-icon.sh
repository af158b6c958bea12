#!/usr/bin/env bash
# Peak memory and wall time of whole headless runs whose promotion icon is a SIDE × SIDE PNG
# (default 4096, about 80 KB): the first start, which downloads the icon and writes its file, and a
# later start, which shows it from that file. The frame times of the icon's arrival are measured by
# tilvane-bench --benchmark_filter=IconArrives.
#
# Usage: tools/bench-icon.sh [BUILD_DIR] [SIDE]     (BUILD_DIR defaults to build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
side=${2:-4096}
game="$build/tilvane"
service="$build/tools/tilvane-promo-service"
for f in "$game" "$service"; do
    [[ -x "$f" ]] || { echo "bench-icon: $f is missing (build first)" >&2; exit 1; }
done
scratch=$(mktemp -d)
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT

# A flat icon with a darker middle square, as PNG.
python3 - "$scratch/icon.png" "$side" <<'PY'
import struct, sys, zlib
path, side = sys.argv[1], int(sys.argv[2])
edge, middle = b"\x30\x80\xc0\xff", b"\x10\x30\x50\xff"
rows = bytearray()
for y in range(side):
    inside = side // 4 <= y < 3 * side // 4
    rows += b"\0" + (edge * (side // 4) + (middle if inside else edge) * (side - side // 2) + edge * (side // 4))[: side * 4]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
PY
cat >"$scratch/catalogue.json" <<JSON
{"campaign_id": 1, "games": [{"id": 1, "ts_created": 1, "ts_last_modified": 1, "game_name": "Big icon",
 "default_link_share": "https://example.org/", "icon_file_path": "{base}/icons/icon.png", "campaign_id": 1}]}
JSON
"$service" --catalogue "$scratch/catalogue.json" --icons "$scratch" >"$scratch/port" &
pid=$!
for _ in $(seq 50); do grep -q PORT "$scratch/port" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/PORT/ { print $2 }' "$scratch/port")
printf 'settle\nwait 0.5\nquit\n' >"$scratch/script"

# run NAME: prints "NAME: peak MiB, wall s"
run() {
    local begin end
    begin=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$scratch/rss" "$game" --headless --draw-all --data-dir "$scratch/data" \
        --service-url "http://127.0.0.1:$port/web-service" --script "$scratch/script" >/dev/null 2>"$scratch/err" ||
        { echo "bench-icon: the $1 run failed:" >&2; cat "$scratch/err" >&2; exit 1; }
    end=$(date +%s%N)
    awk -v name="$1" -v kib="$(tail -n 1 "$scratch/rss")" -v ns=$((end - begin)) \
        'BEGIN { printf "%-14s peak %6.1f MiB, %.2f s\n", name ":", kib / 1024, ns / 1e9 }'
}
echo "icon ${side} x ${side}, $(( $(stat -c %s "$scratch/icon.png") / 1024 )) KB"
run "first start"
run "later start"
echo "icon file: $(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%d x %d" % struct.unpack(">II", d[16:24]))' "$scratch/data/ic_1.png")"
