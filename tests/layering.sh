#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own.
set -u
root=$1
fail=0
game='"(core|storage|ui|app|gameplay|popups|promotion|platform|desktop)/'
if grep -rnE "#include $game" "$root/engine" --include='*.h' --include='*.cpp'; then
    echo "engine/ must not include game headers"; fail=1
fi
for f in "$root"/core/*.h "$root"/core/*.cpp; do
    [ -e "$f" ] || continue
    case "$f" in *Com.h|*Com.cpp|*/ResolutionManager.h|*/ResolutionManager.cpp) continue ;; esac
    if grep -nE '#include ("engine/|<SDL)' "$f"; then
        echo "$f: core rule code must build without the engine or SDL"; fail=1
    fi
done
upper='"(ui|app|gameplay|popups|promotion|desktop)/'
for d in storage platform; do
    if grep -rnE "#include $upper" "$root/$d" --include='*.h' --include='*.cpp'; then
        echo "$d/ must only include engine/ and its own headers"; fail=1
    fi
done
exit $fail
