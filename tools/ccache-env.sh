# shellcheck shell=bash
# Sourced by tools/build.sh and tools/fuzz.sh: routes the compiles of a tree through ccache, when
# it is installed, and sets TILVANE_LAUNCHER_ARGS to the cmake arguments that do it (empty without
# ccache, or with TILVANE_CCACHE=0).
#
# The cache lies under ~/.cache so that every clone and every CI run on the machine shares it; the
# base folder is the checkout, so that a clone in another folder hits what an earlier one stored;
# compilers are compared by content, not time stamp, so a reinstalled compiler keeps its entries.
# The sloppiness is what precompiled headers need (their defines and time stamps are not hashed).
# CCACHE_DIR and CCACHE_MAXSIZE may be set from outside; the sourcing script sets root (the checkout).
TILVANE_LAUNCHER_ARGS=()
# Without a HOME (nor CCACHE_DIR) there is no place for the cache: the compiles run without it.
if [[ "${TILVANE_CCACHE:-1}" != 0 && -n "${CCACHE_DIR:-${HOME:-}}" ]] && command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
    export CCACHE_BASEDIR=$root
    export CCACHE_COMPILERCHECK=content
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # One CI run's four trees (Release, two sanitizers, fuzz) take about 120 MB compressed: room
    # for a good many versions of the tree, the oldest entries going first.
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}
    mkdir -p "$CCACHE_DIR"
    TILVANE_LAUNCHER_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
