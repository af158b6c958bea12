# Sourced by the web build's scripts: the packages they need and the environment emscripten needs.

# Debian's emscripten runs its Python with whatever python3 is first on PATH; a pyenv shim there
# doubles its start-up (paid once per compiler call) and may lack modules, so pin Debian's.
export EMSDK_PYTHON=/usr/bin/python3

# The optimising link step (-O2 and above) runs JavaScript tools that import acorn and friends,
# which Debian installs as node modules in their own folder, unknown to node by default.
tilvane_node_path() {
    local acorn
    acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 -E '/acorn$' || true)
    [[ -n "$acorn" ]] && dirname "$acorn"
}

# Installs the given Debian packages that are missing (as root; otherwise prints the command).
tilvane_need_debs() {
    local missing=() p status
    for p in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages. Run as root, then try again:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

tilvane_web_env() {
    local np
    np=$(tilvane_node_path)
    if [[ -z "$np" ]]; then
        echo "node-acorn is not installed: the optimising link needs it" >&2
        return 1
    fi
    export NODE_PATH="$np${NODE_PATH:+:$NODE_PATH}"
}
