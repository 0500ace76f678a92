#!/bin/sh
# The browser tests of the web build (make web first): installs chromium, node and npm from
# Debian's packages when missing and playwright-core from the lock file, serves build-web/site,
# plays the page in headless chromium and prints one line per test and the figures measured.
# Exit status 0 only when every test passed.
#
#   tests/web/run.sh              screenshots go to build-web/browser-tests/
#   SITE=DIR tests/web/run.sh     test another built site
#   BENCH=FILE tests/web/run.sh   the native bench_match_bench to compare with (default: the one
#                                 make bench builds, when it is there)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
site=${SITE:-$root/build-web/site}
out=$root/build-web/browser-tests

if [ ! -f "$site/index.html" ]; then
  echo "tests/web: no web build in $site (run make web first)"
  exit 1
fi
# Only what is missing: a node that came with its own npm must not be replaced by Debian's pair.
need=""
[ -x /usr/bin/chromium ] || need="$need chromium"
command -v node >/dev/null 2>&1 || need="$need nodejs"
command -v npm >/dev/null 2>&1 || need="$need npm"
# shellcheck disable=SC2086 # one word per package
[ -z "$need" ] || sh "$root/tools/install-deps.sh" $need

# playwright-core exactly as locked; reinstalled only when the installed one differs.
want=$(node -p "require('$here/package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "try { require('$here/node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$want" != "$have" ]; then
  npm ci --prefix "$here" --no-audit --no-fund --loglevel=error
fi

set -- --site "$site" --out "$out"
[ -f "$root/tools/web/serve.mjs" ] && set -- "$@" --server "$root/tools/web/serve.mjs"

# Native figures to set beside the browser's: one headless "Game" frame while aiming, and a whole
# headless match with the steady bot per frame.
native=""
for b in ${BENCH:+"$BENCH"} "$root/build-bench/bench_match_bench" "$root/build/bench_match_bench"; do
  [ -x "$b" ] || continue
  native=$("$b" --benchmark_filter='BM_GameFrameWhileAiming$|BM_WholeMatchSteady$' --benchmark_min_time=0.3 2>/dev/null | awk '
    function us(v, u) { return u == "ns" ? v / 1000 : u == "ms" ? v * 1000 : u == "s" ? v * 1e6 : v }
    /^BM_GameFrameWhileAiming/ { aim = sprintf("%.1f us per frame while aiming", us($2, $3)) }
    /^BM_WholeMatchSteady/ { for (i = 1; i <= NF; ++i) if ($i ~ /^frames\/match=/) { f = substr($i, 14); k = f ~ /k$/; f += 0; if (k) f *= 1000 }
                             if (f > 0) match_ = sprintf("%.1f us per frame over a whole match (%d frames)", us($2, $3) / f, f) }
    END { if (aim != "" || match_ != "") print aim (aim != "" && match_ != "" ? ", " : "") match_ }') || native=""
  [ -n "$native" ] && native="$native ($(basename "$(dirname "$b")")/bench_match_bench)"
  break
done

cd "$here"
status=0
node run_tests.mjs "$@" || status=$?
if [ -n "$native" ]; then
  echo "  native headless Game step: $native"
else
  echo "  native headless Game step: not measured (make bench builds build-bench/bench_match_bench)"
fi
echo "  screenshots: $out"
exit $status
