#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing, non-interactively.
# As root it runs apt-get; as anyone else it prints the one command to run and stops.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libcurl4-openssl-dev libsqlite3-dev rapidjson-dev libtinyxml2-dev libfontconfig-dev
    libcpp-httplib-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    openjdk-17-jdk-headless
    librsvg2-dev libcairo2-dev lame fonts-lato fonts-liberation2
    python3 desktop-file-utils dpkg-dev lintian ccache
    xvfb xdotool
    clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Run as root, then try again:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
