#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster on 127.0.0.1 and TESSALY_TEST_PG set to
# it; the cluster is stopped whatever happens, and the command's status is returned.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${TESSALY_PG_PORT:-55432}"
base="$root/build/pgtest-$port"
data="$base/data"
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
if [ -z "$bindir" ]; then
  echo "PostgreSQL is not installed" >&2
  exit 1
fi

as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  as_pg=(runuser -u postgres --)
fi

rm -rf "$base"
mkdir -p "$base"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$base"
# The parent folders must be passable for the postgres user.
[ "$(id -u)" -eq 0 ] && chmod o+x "$root" "$root/build" 2>/dev/null

"${as_pg[@]}" "$bindir/initdb" -D "$data" -U tessaly --auth=trust -E UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1 \
  || { cat "$base/initdb.log"; exit 1; }
"${as_pg[@]}" "$bindir/pg_ctl" -D "$data" -l "$base/server.log" -w -t 60 \
  -o "-h 127.0.0.1 -p $port -k $base -c fsync=off -c max_connections=200" start >/dev/null \
  || { cat "$base/server.log"; exit 1; }

stop() { "${as_pg[@]}" "$bindir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1; }
trap stop EXIT

export TESSALY_TEST_PG="postgresql://tessaly:tessaly@127.0.0.1:$port/postgres"
export TESSALY_PG_BINDIR="$bindir"
"$@"
