#!/usr/bin/env bash
# Runs the browser tests of the web build (tests/web/*.test.mjs) in Debian's chromium, headless,
# driven by puppeteer-core (pinned in tools/web/package-lock.json, installed by npm ci into the
# git-ignored tools/web/node_modules). Run tools/web-build.sh first; the site is build-web/site/.
#
#   tools/web-test.sh [TEST_FILE...]      (env: CHROMIUM, a browser binary other than Debian's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/tools/web
# shellcheck source=web/env.sh
source "$web/env.sh"
tilvane_need_debs chromium nodejs python3 >&2
# A nodejs built with its own npm conflicts with Debian's npm package: ask for it only when missing.
command -v npm >/dev/null || tilvane_need_debs npm >&2

if [[ ! -f $root/build-web/site/index.html || ! -f $root/build/CMakeCache.txt ]]; then
    echo "no web build: run tools/web-build.sh first" >&2
    exit 1
fi
# The tests also run the desktop game (its screenshots and drops are the reference) and the
# reference promotion service, both from the native tree.
cmake --build "$root/build" --target tilvane tilvane-promo-service >/dev/null

# npm ci only when the lock changed since the last install; no install scripts (puppeteer-core has
# none that matter, and none may fetch a browser).
stamp=$web/node_modules/.tilvane-lock
if ! cmp -s "$web/package-lock.json" "$stamp" 2>/dev/null; then
    (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund >&2)
    cp "$web/package-lock.json" "$stamp"
fi

mkdir -p "$root/build-web/screenshots"
if [[ $# -eq 0 ]]; then
    set -- "$root"/tests/web/*.test.mjs
fi
# One file at a time: each starts its own server and browsers, and the timing of touches suffers
# when several browsers share the cores.
exec node --test --test-concurrency=1 "$@"
