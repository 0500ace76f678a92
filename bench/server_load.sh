#!/usr/bin/env bash
# The whole tournament service under load on this machine, outside CI: a fresh private PostgreSQL
# cluster in the build folder (tools/server/postgres.sh, synchronous commit and fsync on, as make
# server runs it), targetshot-server on a free port of 127.0.0.1 with its verifying workers, and
# targetshot-server-load's simulated players playing real headless matches against it for a while;
# then the generator's figures (per endpoint requests a second, p50 and p99; verification lag;
# verdicts; error answers; the leaderboard checks) and the server's own queue and verdict counters.
# The server, its workers and the cluster are stopped and the cluster's folder removed at the end,
# also on Ctrl-C.
#
#   bench/server_load.sh [BUILD] [-- targetshot-server-load options...]
#     BUILD  the build folder (default build); the server and the generator are built there first
#
# Environment: PLAYERS (100), DURATION seconds (60), WORKERS the server's verifying worker
# processes (4), THREADS the server's request threads (16), PROCESSES the generator's match
# processes (8), JOBS for the build (6). Every simulated player comes from 127.0.0.1, so the server
# runs without its per-address limit; the per-token one stays. The exit status is the generator's
# (0: no error answer and every check passed).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
if [[ $# -gt 0 && $1 != "--" ]]; then
  build=$1
  shift
fi
[[ $# -gt 0 && $1 == "--" ]] && shift
players=${PLAYERS:-100}
duration=${DURATION:-60}
workers=${WORKERS:-4}
threads=${THREADS:-16}
processes=${PROCESSES:-8}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "${JOBS:-6}" --target targetshot-server targetshot-server-load >/dev/null

dir=$build/bench-server-db
log=$build/bench-server.log
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  bash tools/server/postgres.sh stop "$dir" || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A fresh cluster each run: the figures are not those of a database left over from another.
bash tools/server/postgres.sh stop "$dir" 2>/dev/null || true
rm -rf "$dir"
url=$(bash tools/server/postgres.sh start "$dir")

port=
for _ in $(seq 1 20); do
  candidate=$((20000 + (RANDOM * 32768 + RANDOM) % 10000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || { echo "server_load.sh: no free port found on 127.0.0.1" >&2; exit 1; }

"$build/targetshot-server" --database "$url" --listen "127.0.0.1:$port" --workers "$workers" --threads "$threads" \
  --rate-per-address 0 >"$log" 2>&1 &
server_pid=$!
for _ in $(seq 1 600); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "server_load.sh: the server stopped at start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done

echo "server_load.sh: $players players for $duration s against targetshot-server on 127.0.0.1:$port" \
  "($workers verifying workers, $threads request threads; PostgreSQL 15, synchronous commit), $processes match" \
  "processes, on $(nproc) cores"
status=0
"$build/targetshot-server-load" --server "http://127.0.0.1:$port" --players "$players" --duration "$duration" \
  --processes "$processes" "$@" || status=$?

# The server's own view: its queue, its lag and the verdicts in the database.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
echo "the server's /metrics:"
grep -E '^targetshot_(verification_queue_depth|verification_lag_seconds|verdicts_total)' <&3 | sed 's/^/  /' || true
exec 3<&-
exit "$status"
