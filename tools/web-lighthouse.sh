#!/usr/bin/env bash
# Measures the web game's page with Lighthouse (npm `lighthouse`, pinned in tools/web/package-lock.json)
# in its default mobile simulation, against the site as `./run --web` serves it (tools/web/serve.py:
# the site and the promotion service on one origin). Prints the scores and metrics and writes the
# whole report to build-web/lighthouse/. Run tools/web-build.sh first.
#
#   tools/web-lighthouse.sh [--min-performance N] [--min-best-practices N]
#       (env: CHROME_PATH, a browser binary other than Debian's chromium)
# With a minimum given, the exit status is 1 when a score falls below it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$root/tools/web
# shellcheck source=web/env.sh
source "$web/env.sh"
tilvane_need_debs chromium nodejs python3 >&2
command -v npm >/dev/null || tilvane_need_debs npm >&2

site=$root/build-web/site
service=$root/build/tools/tilvane-promo-service
if [[ ! -f $site/index.html || ! -x $service ]]; then
    echo "no web build: run tools/web-build.sh first (and the native build for the promotion service)" >&2
    exit 1
fi
stamp=$web/node_modules/.tilvane-lock
if ! cmp -s "$web/package-lock.json" "$stamp" 2>/dev/null; then
    (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund >&2)
    cp "$web/package-lock.json" "$stamp"
fi
exec node "$root/tests/web/lighthouse.mjs" "$@"
