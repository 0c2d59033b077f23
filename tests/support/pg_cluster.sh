#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, never the machine's own.
#
#   pg_cluster.sh start STATE      initdb and start in a new temporary directory;
#                                  STATE/url gets the connection string
#   pg_cluster.sh stop STATE       stop it (through its own pid file) and remove it
#   pg_cluster.sh kill STATE       stop it at once (-m immediate), keeping the data
#   pg_cluster.sh restart STATE    start a killed cluster again on its port
#
# It listens on 127.0.0.1 at a free port, with its socket in its own
# directory; logins there are trusted. Under root the server runs as the
# account the server package made (postgres), in a directory that account
# owns. Without the server programs STATE/absent says so and start exits 0:
# the tests then skip, saying why.
set -euo pipefail
cmd=${1:?command}
state=${2:?state directory}
mkdir -p "$state"
state=$(cd "$state" && pwd)
# The server account may not be able to enter the caller's directory.
cd /

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && bindir=$d
done

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  if command -v python3 >/dev/null; then
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
  else
    echo $((20000 + RANDOM % 30000))  # a start on a taken port fails and says so
  fi
}

server_start() {
  local dir=$1 port=$2
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=on -c max_connections=200 -c shared_buffers=32MB" \
    start >/dev/null
}

case $cmd in
  start)
    rm -f "$state/absent" "$state/url"
    if [ -z "$bindir" ]; then
      echo "the PostgreSQL server programs (initdb, pg_ctl) are not installed" >"$state/absent"
      exit 0
    fi
    if [ -f "$state/dir" ] && [ -d "$(cat "$state/dir")" ]; then "$0" stop "$state" || true; fi
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-pg.XXXXXX")
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    echo "$dir" >"$state/dir"
    as_server "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --no-locale >/dev/null
    port=$(free_port)
    server_start "$dir" "$port"
    echo "$port" >"$state/port"
    echo "postgresql://postgres@127.0.0.1:$port/postgres" >"$state/url"
    ;;
  stop)
    [ -f "$state/dir" ] || exit 0
    dir=$(cat "$state/dir")
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    rm -f "$state/dir" "$state/url" "$state/port"
    ;;
  kill)
    dir=$(cat "$state/dir")
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
  restart)
    dir=$(cat "$state/dir")
    server_start "$dir" "$(cat "$state/port")"
    ;;
  *)
    echo "usage: $0 start|stop|kill|restart STATE" >&2
    exit 2
    ;;
esac
