#!/usr/bin/env bash
# Server.sh start <scratch> <build folder or unpacked package> <pg_config>
# Server.sh stop <scratch>
#
# A PostgreSQL server for the tests, in a scratch folder and nowhere else:
# "start" installs the extension (from a build folder, by its install rules,
# or from a folder a package was unpacked in) into a copy of PostgreSQL's layout
# under <scratch>/usr (PostgreSQL finds its share and lib folders beside its
# own program, so the system's stay untouched), initdb's a cluster as the
# postgres user (the server refuses to run as root), starts it on a free
# port of 127.0.0.1 with its socket in <scratch>, and writes the port to
# <scratch>/port. "stop" stops it (fast shutdown) if it runs, and removes
# the folder.
set -euo pipefail
step=$1
scratch=$2
data=$scratch/data

fail() { echo "FAIL: $*" >&2; exit 1; }
as_postgres() {
  if [ "$(id -un)" = postgres ]; then "$@"; else runuser -u postgres -- "$@"; fi
}

case $step in
start)
  from=$3
  pg_config=$4
  bindir=$("$pg_config" --bindir)
  pkglibdir=$("$pg_config" --pkglibdir)
  sharedir=$("$pg_config" --sharedir)
  [ -x "$bindir/postgres" ] || fail "no server at $bindir/postgres (install postgresql-15)"
  [ -e "$pkglibdir/postgis-3.so" ] || fail "no PostGIS in $pkglibdir (install postgresql-15-postgis-3)"
  # What a run before left: its server stopped, its folder in /tmp removed.
  "$0" stop "$scratch" >/dev/null
  rm -rf "$scratch"
  # The folder itself lives in /tmp, which the postgres user can reach
  # wherever the build folder is (a home folder may be closed to it), and
  # keeps the socket's path short; <scratch> links to it.
  mkdir -p "$(dirname "$scratch")"
  ln -s "$(mktemp -d /tmp/sheetpick-pg.XXXXXX)" "$scratch"
  scratch=$(readlink -f "$scratch")
  data=$scratch/data
  root=$scratch/usr
  # The system's files, linked; the extension's, installed from the build.
  mkdir -p "$root${bindir#/usr}" "$root${pkglibdir#/usr}" "$root${sharedir#/usr}/extension"
  cp "$bindir/postgres" "$bindir/pg_ctl" "$root${bindir#/usr}/"
  ln -s "$pkglibdir"/* "$root${pkglibdir#/usr}/"
  for entry in "$sharedir"/*; do
    [ "$(basename "$entry")" = extension ] || ln -s "$entry" "$root${sharedir#/usr}/"
  done
  ln -s "$sharedir"/extension/* "$root${sharedir#/usr}/extension/"
  if [ -f "$from/CMakeCache.txt" ]; then
    cmake --install "$from" --component postgres --prefix "$root" >/dev/null
  else
    cp "$from${pkglibdir}"/sheetpick.so "$root${pkglibdir#/usr}/"
    cp "$from${sharedir}"/extension/sheetpick* "$root${sharedir#/usr}/extension/"
  fi
  chmod 755 "$scratch"
  chown -R postgres: "$scratch"
  as_postgres "$bindir/initdb" -D "$data" -U postgres --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8 --no-sync >"$scratch/initdb.log" 2>&1 ||
    { cat "$scratch/initdb.log" >&2; fail "initdb"; }
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  options="-p $port -k $scratch -c listen_addresses=127.0.0.1 -c fsync=off"
  as_postgres "$root${bindir#/usr}/pg_ctl" -D "$data" -l "$scratch/server.log" -o "$options" -w start \
    >/dev/null || { cat "$scratch/server.log" >&2; fail "the server did not start"; }
  echo "$port" >"$scratch/port"
  echo "PostgreSQL on 127.0.0.1:$port, socket in $scratch"
  ;;

stop)
  # Everything the postgres user is handed is the real folder in /tmp: the
  # link may sit in a folder closed to it (a clone in root's home).
  if [ -e "$scratch" ]; then scratch=$(readlink -f "$scratch"); fi
  data=$scratch/data
  if [ -f "$data/postmaster.pid" ]; then
    # The copy of pg_ctl beside the server, else the system's: both lie where
    # postgres can reach them.
    pg_ctl=$(ls "$scratch"/usr/lib/postgresql/*/bin/pg_ctl /usr/lib/postgresql/*/bin/pg_ctl \
      2>/dev/null | head -n 1 || true)
    if [ -z "$pg_ctl" ] || ! as_postgres "$pg_ctl" -D "$data" -m fast -w -t 30 stop >/dev/null; then
      # No pg_ctl could stop it: the postmaster's own process, by the data
      # folder's lock file, is asked to shut down fast.
      pid=$(head -n 1 "$data/postmaster.pid")
      if [[ $pid =~ ^[0-9]+$ ]] && kill -INT "$pid" 2>/dev/null; then
        for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      fi
    fi
    echo "stopped"
  else
    echo "no server runs in $scratch"
  fi
  # The folder in /tmp goes; the link, if any, stays dangling until the next start.
  case $scratch in
    /tmp/sheetpick-pg.*) rm -rf "$scratch" ;;
  esac
  ;;

*)
  fail "unknown step $step"
  ;;
esac
