#!/usr/bin/env bash
# Builds the C and C++ libraries of the web build with Debian's emscripten, from Debian's own
# source packages, into a cache outside the checkout, and prints the prefix they are in.
#
#   tools/web/build-libs.sh            (env: TILVANE_WEB_CACHE, TILVANE_WEB_JOBS)
#
# The prefix is $TILVANE_WEB_CACHE/<key> (default cache: $HOME/.cache/tilvane/web), where the key
# hashes this script (its flags), the emscripten version and the exact source versions; it holds
# include/, lib/*.a and share/tilvane-web.cmake (imported targets). PREFIX_OK is written last, so a
# prefix without it is unfinished: a run resumes it library by library and never hands it out.
# Emscripten's own ports download their sources, so they cannot be used here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=env.sh
source "$here/env.sh"

cache=${TILVANE_WEB_CACHE:-$HOME/.cache/tilvane/web}
jobs=${TILVANE_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Debian source package -> the name its folder gets here.
packages=(zlib libpng1.6 libjpeg-turbo freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer sqlite3 tinyxml2)

tilvane_need_debs emscripten nodejs node-acorn binaryen cmake ninja-build dpkg-dev tcl rapidjson-dev make gcc >&2
tilvane_web_env

# apt-get source needs a deb-src entry; add one mirroring the configured Debian entries.
sources_ready() {
    [[ -n "$(apt-get source --print-uris -qq libsdl2 2>/dev/null | grep -m1 '\.dsc')" ]]
}
if ! sources_ready; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "apt has no deb-src entry for Debian's source packages; as root, add one and run apt-get update" >&2
        exit 1
    fi
    list=/etc/apt/sources.list.d/tilvane-deb-src.sources
    if [[ ! -e $list ]]; then
        shopt -s nullglob
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ $f == "$list" ]] && continue
            grep -q '^Types:.*\bdeb\b' "$f" && sed -e 's/^Types:.*/Types: deb-src/' "$f"; echo
        done > "$list.tmp"
        [[ -f /etc/apt/sources.list ]] && grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "${list%.sources}.list" || true
        mv "$list.tmp" "$list"
        echo "Added Debian's source packages to apt: $list" >&2
    fi
    apt-get update -qq >&2
    sources_ready || { echo "apt still finds no source packages (see $list)" >&2; exit 1; }
fi

# The exact .dsc of each package, as apt would fetch it now (one apt call: each costs a second).
declare -A dsc
uris=$(apt-get source --print-uris -qq "${packages[@]}" | grep -o "'[^']*\.dsc'" | tr -d "'" \
    | /usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.stdin.read()))')
for p in "${packages[@]}"; do
    dsc[$p]=$(grep -m1 "/${p}_[^/]*\.dsc\$" <<<"$uris" || true)
    [[ -n "${dsc[$p]}" ]] || { echo "no source package found for $p" >&2; exit 1; }
done

emver=$(dpkg-query -W -f='${Version}' emscripten)
key=$( { cat "$0" "$here/env.sh" "$here/sdl2-checks-emscripten-3.1.6.cmake" "$here/tilvane-web.cmake.in"; echo "$emver"; for p in "${packages[@]}"; do basename "${dsc[$p]}"; done; } \
    | sha256sum | cut -c1-16)
prefix=$cache/$key
if [[ -f $prefix/PREFIX_OK ]]; then
    echo "$prefix"
    exit 0
fi
# One build of a key at a time: a second run (another checkout, CI) waits for the first, then
# finds its prefix complete.
mkdir -p "$cache"
exec 9>"$cache/$key.lock"
if ! flock -n 9; then
    echo "Waiting for another build of $prefix" >&2
    flock 9
fi
if [[ -f $prefix/PREFIX_OK ]]; then
    echo "$prefix"
    exit 0
fi

work=$cache/work-$key
srcdir=$cache/sources
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/.stamps" "$work/logs" "$srcdir"
start=$(date +%s)
echo "Building the web libraries into $prefix ($jobs jobs; logs in $work/logs)" >&2

# Fetches and unpacks one source package (Debian's patches applied) into $work/src/NAME.
unpack() {
    local p=$1 d=$work/src/$1
    [[ -d $d ]] && return 0
    local name; name=$(basename "${dsc[$p]}")
    if [[ ! -f $srcdir/$name ]]; then
        # Fetched aside, then moved in: the source folder is shared by every key's build.
        mkdir -p "$work/dl/$p"
        (cd "$work/dl/$p" && apt-get source --download-only -qq "$p" >/dev/null 2>&1)
        mv -f "$work/dl/$p"/* "$srcdir/"
    fi
    mkdir -p "$work/src"
    rm -rf "$d.tmp"
    dpkg-source --no-check -x "$srcdir/$name" "$d.tmp" >/dev/null
    mv "$d.tmp" "$d"
}

# Runs one library's build function once: skipped when its stamp says it is in the prefix.
# Exits on failure; never call it as a condition (in an if or an && list), where bash ignores
# errexit inside the function it runs.
step() {
    local name=$1 t0; shift
    [[ -f $prefix/.stamps/$name ]] && return 0
    t0=$(date +%s)
    # In the background so that errexit holds inside (a function run as a condition ignores it).
    ( "$@" ) > "$work/logs/$name.log" 2>&1 &
    if ! wait $!; then
        echo "FAILED: $name (last lines of $work/logs/$name.log):" >&2
        tail -n 25 "$work/logs/$name.log" >&2
        exit 1
    fi
    touch "$prefix/.stamps/$name"
    echo "  $name: $(( $(date +%s) - t0 )) s" >&2
}

# Optimised for size: every byte of the wasm is fetched before the menu can draw (the budget is
# 4 MiB in all), and a puzzle's frame does not need -O2's speed.
opt="-Os -DNDEBUG"
emcmake_build() {
    local src=$1 bld=$2; shift 2
    emcmake cmake -S "$src" -B "$bld" -G Ninja -Wno-dev \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$opt" -DCMAKE_CXX_FLAGS_RELEASE="$opt" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
        "$@"
}

build_zlib() {
    unpack zlib
    rm -rf "$work/b/zlib" && cp -a "$work/src/zlib" "$work/b/zlib"
    cd "$work/b/zlib"
    emconfigure ./configure --static --prefix="$prefix"
    emmake make -j"$jobs" libz.a CFLAGS="$opt"
    emmake make install
}

build_png() {
    unpack libpng1.6
    emcmake_build "$work/src/libpng1.6" "$work/b/png" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF \
        -DZLIB_ROOT="$prefix" -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
    cmake --build "$work/b/png" -j"$jobs"
    cmake --install "$work/b/png"
}

# Its CMake would run probes under node to learn type sizes, which node 20 refuses with the
# flags emcmake adds; wasm32's sizes are fixed, so they are given. Only the static library is
# built: the programs and TurboJPEG are not needed.
build_jpeg() {
    unpack libjpeg-turbo
    emcmake_build "$work/src/libjpeg-turbo" "$work/b/jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
    cmake --build "$work/b/jpeg" -j"$jobs" --target jpeg-static
    install -m644 "$work/b/jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
    install -m644 "$work/b/jpeg/jconfig.h" "$work/src/libjpeg-turbo/"{jerror.h,jmorecfg.h,jpeglib.h} "$prefix/include/"
}

# Against our zlib: a freetype without one still carries zlib's symbols and clashes at link.
build_freetype() {
    unpack freetype
    emcmake_build "$work/src/freetype" "$work/b/freetype" \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
    cmake --build "$work/b/freetype" -j"$jobs"
    cmake --install "$work/b/freetype"
}

# SDL's CMake build: its autotools configure runs hundreds of probes one by one, each an emcc
# start-up. The game needs video, render, audio, events, timers and files; the rest is off.
# SDL's ~150 configure checks are each an emcc compile and link; for the emscripten and SDL
# versions they were recorded with, their results are loaded instead of run (about 3 minutes
# less at two cores; the generated SDL_config.h is the same).
sdl2_checks=$here/sdl2-checks-emscripten-3.1.6.cmake
build_sdl2() {
    unpack libsdl2
    local seed=()
    if [[ $emver == 3.1.6~* && $(basename "${dsc[libsdl2]}") == libsdl2_2.26.5+* ]]; then seed=(-C "$sdl2_checks"); fi
    emcmake_build "$work/src/libsdl2" "$work/b/sdl2" "${seed[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL2_DISABLE_UNINSTALL=ON \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
        -DSDL_LOCALE=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON -DSDL_DISKAUDIO=OFF -DSDL_DUMMYVIDEO=OFF
    cmake --build "$work/b/sdl2" -j"$jobs"
    cmake --install "$work/b/sdl2"
}

sdl_lib_args=(-DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=OFF)

# PNG and JPEG through libpng and libjpeg (the decoders the desktop uses), nothing else.
build_sdl2_image() {
    unpack libsdl2-image
    local off=()
    for f in AVIF BMP GIF JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do off+=(-DSDL2IMAGE_$f=OFF); done
    emcmake_build "$work/src/libsdl2-image" "$work/b/sdl2-image" "${sdl_lib_args[@]}" \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
        "${off[@]}"
    cmake --build "$work/b/sdl2-image" -j"$jobs"
    cmake --install "$work/b/sdl2-image"
}

build_sdl2_ttf() {
    unpack libsdl2-ttf
    emcmake_build "$work/src/libsdl2-ttf" "$work/b/sdl2-ttf" "${sdl_lib_args[@]}" \
        -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
    cmake --build "$work/b/sdl2-ttf" -j"$jobs"
    cmake --install "$work/b/sdl2-ttf"
}

# MP3 (all the game's sounds) through the built-in dr_mp3 decoder; WAVE is built in and tiny.
build_sdl2_mixer() {
    unpack libsdl2-mixer
    emcmake_build "$work/src/libsdl2-mixer" "$work/b/sdl2-mixer" "${sdl_lib_args[@]}" \
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
        -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
    cmake --build "$work/b/sdl2-mixer" -j"$jobs"
    cmake --install "$work/b/sdl2-mixer"
}

# The amalgamation is generated from the source tree by the host's tools (make sqlite3.c needs
# tclsh), then compiled by emcc. No threads on the web, and no extension loading.
build_sqlite() {
    unpack sqlite3
    mkdir -p "$work/b/sqlite" && cd "$work/b/sqlite"
    [[ -f Makefile ]] || "$work/src/sqlite3/configure" --disable-tcl --disable-readline --disable-shared
    make -j"$jobs" sqlite3.c
    emcc $opt -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION=1 -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -DSQLITE_OMIT_DEPRECATED=1 -DSQLITE_OMIT_SHARED_CACHE=1 \
        -c sqlite3.c -o sqlite3.o
    rm -f libsqlite3.a && emar rcs libsqlite3.a sqlite3.o
    install -m644 libsqlite3.a "$prefix/lib/"
    install -m644 sqlite3.h sqlite3ext.h "$prefix/include/"
}

# One source file: compiled directly, no build system to configure.
build_tinyxml2() {
    unpack tinyxml2
    mkdir -p "$work/b/tinyxml2" && cd "$work/b/tinyxml2"
    em++ $opt -c "$work/src/tinyxml2/tinyxml2.cpp" -o tinyxml2.o
    rm -f libtinyxml2.a && emar rcs libtinyxml2.a tinyxml2.o
    install -m644 libtinyxml2.a "$prefix/lib/"
    install -m644 "$work/src/tinyxml2/tinyxml2.h" "$prefix/include/"
}

build_rapidjson() {
    rm -rf "$prefix/include/rapidjson"
    cp -r /usr/include/rapidjson "$prefix/include/rapidjson"
}

write_cmake() {
    sed "s|@PREFIX@|$prefix|g" "$here/tilvane-web.cmake.in" > "$prefix/share/tilvane-web.cmake.tmp"
    mv "$prefix/share/tilvane-web.cmake.tmp" "$prefix/share/tilvane-web.cmake"
}

mkdir -p "$work/b" "$prefix/share"
# Three independent chains at once: the configure steps are serial, so they overlap well even
# on two cores. The SDL2 add-ons need all of them.
pids=()
( step zlib build_zlib; step png build_png; step freetype build_freetype ) & pids+=($!)
( step sdl2 build_sdl2 ) & pids+=($!)
( step jpeg build_jpeg; step sqlite build_sqlite; step tinyxml2 build_tinyxml2; step rapidjson build_rapidjson ) & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[[ $failed -eq 0 ]] || exit 1
pids=()
( step sdl2_image build_sdl2_image ) & pids+=($!)
( step sdl2_ttf build_sdl2_ttf ) & pids+=($!)
( step sdl2_mixer build_sdl2_mixer ) & pids+=($!)
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[[ $failed -eq 0 ]] || exit 1

for lib in libSDL2.a libSDL2_image.a libSDL2_ttf.a libSDL2_mixer.a libfreetype.a libpng16.a libjpeg.a libz.a \
    libsqlite3.a libtinyxml2.a; do
    [[ -f $prefix/lib/$lib ]] || { echo "the build left no $prefix/lib/$lib" >&2; exit 1; }
done
write_cmake
rm -rf "$work"
echo "$prefix" > "$prefix/PREFIX_OK"
echo "Web libraries ready in $(( $(date +%s) - start )) s" >&2
echo "$prefix"
