#!/usr/bin/env bash
# A private PostgreSQL 15 cluster in a folder of its own, for the tournament server and its tests:
# no system service, listening only on 127.0.0.1 (a free port) and on a Unix socket in the folder.
#
# Usage: tools/server/postgres.sh start|stop|status|url DIR
#
#   start   makes the cluster in DIR when there is none (initdb, a random password kept in DIR),
#           starts it and prints its URL
#   stop    stops it (fast shutdown: open sessions are ended, committed work is kept)
#   status  exit status 0 when it runs
#   url     prints the URL to reach it: no password in it, libpq reads it from DIR/pgpass
#
# DIR (made when missing) is entered only by its owner: as root that is the "postgres" user
# Debian's package makes (PostgreSQL refuses to run as root), otherwise the current user.
# TS_PG_FAST=1 makes a throwaway cluster for tests: no fsync (commits are still synchronous).
# Exit status 3: that user cannot reach DIR (a folder above it is closed to it).
set -euo pipefail

usage() { echo "usage: tools/server/postgres.sh start|stop|status|url DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
[ -n "$2" ] || usage
case "$command" in start | stop | status | url) ;; *) usage ;; esac

bin=${TS_PG_BIN:-/usr/lib/postgresql/15/bin}
if [ ! -x "$bin/initdb" ]; then
  echo "postgres.sh: PostgreSQL 15 is not installed ($bin/initdb is missing); sh tools/install-deps.sh postgresql-15 installs it" >&2
  exit 2
fi

if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  if ! id -u postgres >/dev/null 2>&1; then
    echo "postgres.sh: running as root needs the 'postgres' user (Debian's postgresql-15 package makes it)" >&2
    exit 2
  fi
  as_owner() { runuser -u postgres -- "$@"; }
else
  owner=$(id -un)
  as_owner() { "$@"; }
fi

if [ "$command" = start ]; then
  mkdir -p "$2"
elif [ ! -d "$2" ]; then
  if [ "$command" = stop ]; then exit 0; fi
  echo "postgres.sh: no cluster folder $2" >&2
  exit 1
fi
dir=$(cd "$2" && pwd)
data=$dir/data
user=targetshot
database=targetshot

running() { [ -f "$data/PG_VERSION" ] && as_owner "$bin/pg_ctl" status -D "$data" >/dev/null 2>&1; }

url() {
  local port
  port=$(cat "$dir/port")
  echo "postgresql://$user@127.0.0.1:$port/$database?passfile=$dir/pgpass"
}

case "$command" in
  status) running ;;
  url)
    [ -f "$dir/port" ] || { echo "postgres.sh: the cluster in $dir was never started" >&2; exit 1; }
    url
    ;;
  stop)
    if running; then as_owner "$bin/pg_ctl" stop -D "$data" -m fast -w -t 60 >/dev/null; fi
    ;;
  start)
    if [ ! -f "$data/PG_VERSION" ]; then
      chown "$owner" "$dir"
      chmod 700 "$dir"
      if ! as_owner test -w "$dir"; then
        echo "postgres.sh: the user '$owner' cannot write in $dir (a folder above it is closed to it); choose a folder it can reach" >&2
        exit 3
      fi
      rm -rf "$data"
      password=$(od -An -tx1 -N24 /dev/urandom | tr -d ' \n')
      (umask 077 && printf '%s\n' "$password" >"$dir/initdb-password")
      chown "$owner" "$dir/initdb-password"
      sync_flag=()
      if [ "${TS_PG_FAST:-}" = 1 ]; then sync_flag=(--no-sync); fi
      if ! as_owner "$bin/initdb" -D "$data" -U "$user" --pwfile="$dir/initdb-password" -A scram-sha-256 \
        -E UTF8 --locale=C "${sync_flag[@]}" >"$dir/initdb.log" 2>&1; then
        rm -f "$dir/initdb-password"
        echo "postgres.sh: initdb failed; see $dir/initdb.log" >&2
        exit 1
      fi
      rm -f "$dir/initdb-password"
      # The socket's path must fit in a socket address (107 bytes): a deeper folder gets none.
      socket_dir=$dir
      if [ ${#dir} -gt 90 ]; then socket_dir=; fi
      {
        echo "listen_addresses = '127.0.0.1'"
        echo "unix_socket_directories = '$socket_dir'"
        echo "unix_socket_permissions = 0700"
        echo "synchronous_commit = on"
        echo "max_connections = 300"
        echo "password_encryption = scram-sha-256"
        if [ "${TS_PG_FAST:-}" = 1 ]; then echo "fsync = off"; fi
      } | as_owner tee -a "$data/postgresql.conf" >/dev/null
      printf 'local all all scram-sha-256\nhost all all 127.0.0.1/32 scram-sha-256\n' | as_owner tee "$data/pg_hba.conf" >/dev/null
      # Read by libpq for whoever runs the server (root or the owner): host:port:db:user:password.
      (umask 077 && printf '*:*:*:%s:%s\n' "$user" "$password" >"$dir/pgpass")
      touch "$dir/new"
    fi
    if ! running; then
      started=
      for _ in $(seq 1 20); do
        port=$((30000 + (RANDOM * 32768 + RANDOM) % 30000))
        # Something answers there already: another port.
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
        # Its own session, so a Ctrl-C meant for the server reaches the cluster only through stop.
        if as_owner setsid "$bin/pg_ctl" start -D "$data" -w -t 60 -l "$dir/server.log" -o "-p $port" >/dev/null 2>&1; then
          started=1
          break
        fi
        grep -q "could not bind\|already in use" "$dir/server.log" 2>/dev/null || break
      done
      if [ -z "$started" ]; then
        echo "postgres.sh: the cluster in $dir did not start; see $dir/server.log" >&2
        exit 1
      fi
      echo "$port" >"$dir/port"
    fi
    if [ -f "$dir/new" ]; then
      PGPASSFILE=$dir/pgpass "$bin/createdb" -h 127.0.0.1 -p "$(cat "$dir/port")" -U "$user" "$database"
      rm -f "$dir/new"
    fi
    url
    ;;
esac
