#!/usr/bin/env bash
# What `make server` runs once the server is built: a private PostgreSQL cluster under
# BUILD/server-db (made the first time, see postgres.sh), then targetshot-server on 127.0.0.1:8090
# with a verifying worker per core (the server applies the schema's migrations when it starts).
# Ctrl-C stops the server and its workers, then the cluster. With --database URL among the
# arguments the server uses that PostgreSQL instead and no cluster is started.
#
# Usage: tools/server/run.sh BUILD [targetshot-server options]
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 1 ]; then
  echo "usage: tools/server/run.sh BUILD [targetshot-server options]" >&2
  exit 2
fi
build=$1
shift
exe=$build/targetshot-server
[ -x "$exe" ] || { echo "run.sh: no $exe; build it first (make server does)" >&2; exit 2; }

for arg in "$@"; do
  case "$arg" in --database | --database=*) exec "$exe" "$@" ;; esac
done

dir=$build/server-db
bash tools/server/postgres.sh start "$dir" >/dev/null
url=$(bash tools/server/postgres.sh url "$dir")
echo "make server: PostgreSQL in $dir ($(sed 's/?.*//' <<<"$url"))"
# The server takes Ctrl-C itself and stops its workers; this script waits for it and then stops
# the cluster (which runs in a session of its own, out of the terminal's reach).
trap ':' INT TERM
status=0
"$exe" --listen 127.0.0.1:8090 --database "$url" "$@" || status=$?
bash tools/server/postgres.sh stop "$dir"
echo "make server: the database is stopped"
exit "$status"
