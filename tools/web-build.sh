#!/usr/bin/env bash
# Builds the web game and assembles its static site; prints the site's folder last.
#
#   tools/web-build.sh        (env: TILVANE_WEB_CACHE for the libraries, TILVANE_WEB_JOBS,
#                              TILVANE_WEB_GAME_PAGE: the page rateApp opens, http or https)
#
# 1. the C libraries, built once into a cache (tools/web/build-libs.sh);
# 2. the game's resources, made by the native tools in build/ (configured if missing);
# 3. the game, compiled by emscripten in build-web/ (tilvane.js + tilvane.wasm);
# 4. build-web/site/: the page, the game, its resources as a package (fonts cut to the glyphs
#    the game draws), the title music as a second package fetched after the menu, the web
#    manifest and the icons. Every step is skipped when its inputs have not changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/tools/web
# shellcheck source=web/env.sh
source "$web/env.sh"
jobs=${TILVANE_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
game_page=${TILVANE_WEB_GAME_PAGE:-https://tilvane.example/}
if [[ ! $game_page =~ ^https?://[^[:space:]\'\"\<\>\\]+$ ]]; then
    echo "TILVANE_WEB_GAME_PAGE must be an http or https address, not '$game_page'" >&2
    exit 2
fi

tilvane_need_debs emscripten nodejs node-acorn binaryen python3-fonttools cmake ninja-build
tilvane_web_env

prefix=$("$web/build-libs.sh" | tail -n 1)
[[ -f $prefix/PREFIX_OK ]] || { echo "the web libraries are not complete in $prefix" >&2; exit 1; }

# The resources come from the native tools (SVG rendering, sound synthesis), which need the
# native tree configured; only the resource and tool targets are built here.
native=$root/build
if [[ ! -f $native/CMakeCache.txt ]]; then
    "$root/tools/install-deps.sh"
    if [[ -z "${JAVA_HOME:-}" ]] && command -v javac >/dev/null; then
        export JAVA_HOME=$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")
    fi
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" -j "$jobs" --target tilvane-resources tilvane-asset-packer >/dev/null
resources=$native/resources

out=$root/build-web
if ! grep -qs "^TILVANE_WEB_PREFIX:[A-Z]*=$prefix\$" "$out/CMakeCache.txt"; then
    emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILVANE_WEB_PREFIX="$prefix" >/dev/null
fi
cmake --build "$out" -j "$jobs" --target tilvane
for f in tilvane.js tilvane.wasm; do
    [[ -f $out/$f ]] || { echo "the game's web target left no $out/$f" >&2; exit 1; }
done

# Newer than every file given (a stamp file exists and no input is newer)?
up_to_date() {
    local stamp=$1; shift
    [[ -f $stamp ]] || return 1
    [[ -z $(find "$@" -newer "$stamp" -print -quit 2>/dev/null) ]]
}

stage=$out/web-resources
music=sounds/bgm_title.mp3
if ! up_to_date "$stage.stamp" "$resources" "$web/subset-fonts.py" "$root/app" "$root/popups" "$root/gameplay" "$root/ui"; then
    rm -rf "$stage" && mkdir -p "$stage"
    cp -a "$resources" "$stage/resources"
    rm -f "$stage/resources/$music"
    /usr/bin/python3 "$web/subset-fonts.py" "$root" "$resources/fonts" "$stage/resources/fonts" >&2
    touch "$stage.stamp"
fi

site=$out/site
packager="$EMSDK_PYTHON /usr/share/emscripten/tools/file_packager.py"
mkdir -p "$site/appicon"
if ! up_to_date "$site/tilvane-resources.data" "$stage.stamp"; then
    (cd "$stage" && $packager "$site/tilvane-resources.data" --preload resources@/resources \
        --js-output="$site/tilvane-resources.js" >/dev/null)
fi
if ! up_to_date "$site/tilvane-music.data" "$resources/$music"; then
    mkdir -p "$out/web-music/resources/sounds"
    cp "$resources/$music" "$out/web-music/resources/$music"
    (cd "$out/web-music" && $packager "$site/tilvane-music.data" --preload resources@/resources \
        --js-output="$site/tilvane-music.js" >/dev/null)
fi

icons=$out/web-icons
if ! up_to_date "$icons.stamp" "$root/assets/icon/tilvane.svg" "$web/make-icons.py" "$native/assets/tilvane-asset-packer"; then
    /usr/bin/python3 "$web/make-icons.py" "$root/assets/icon/tilvane.svg" "$icons/src"
    "$native/assets/tilvane-asset-packer" "$icons/src/manifest.txt" "$icons/src" "$icons" >/dev/null
    touch "$icons.stamp"
fi
cp "$icons"/icon-*.png "$site/appicon/"
cp "$out/tilvane.js" "$out/tilvane.wasm" "$web/manifest.webmanifest" "$site/"
# --- The app's files (PWA.md): its page script and style; the service worker is written with
# the page below, as it carries the same build id and the list of the site's files.
cp "$web/app.js" "$web/app.css" "$site/"
# --- end of the app's files

# The page last: it carries the build's id (a hash of every other file) and their sizes.
/usr/bin/python3 - "$site" "$web/index.html" "$game_page" "$web/sw.js" <<'EOF'
import hashlib, json, pathlib, sys
site, template, game_page = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
worker_template = pathlib.Path(sys.argv[4])
digest = hashlib.sha256()
for path in sorted(p for p in site.rglob("*") if p.is_file() and p.name not in ("index.html", "sw.js")):
    digest.update(path.relative_to(site).as_posix().encode() + b"\0" + path.read_bytes())
sizes = {name: (site / name).stat().st_size for name in
         ("tilvane.wasm", "tilvane-resources.data", "tilvane-music.data")}
page = template.read_text(encoding="utf-8")
page = (page.replace("@BUILD@", digest.hexdigest()[:16]).replace("/*@SIZES@*/{}", json.dumps(sizes))
        .replace("@GAME_PAGE@", game_page))
out = site / "index.html"
if not out.exists() or out.read_text(encoding="utf-8") != page:
    out.write_text(page, encoding="utf-8")
# --- The service worker (PWA.md): the same build id, and every file of the site to precache.
files = sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file() and p.name != "sw.js")
worker = (worker_template.read_text(encoding="utf-8").replace("@BUILD@", digest.hexdigest()[:16])
          .replace("/*@FILES@*/[]", json.dumps(files)))
worker_out = site / "sw.js"
if not worker_out.exists() or worker_out.read_text(encoding="utf-8") != worker:
    worker_out.write_text(worker, encoding="utf-8")
# --- end of the service worker
EOF

echo "$site"
