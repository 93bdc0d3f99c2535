#!/usr/bin/env bash
# A private PostgreSQL 15 server for the station log's tests: initdb into DIR, listening on loopback
# only, on a free port, as an unprivileged user (postgres when run as root). `start` leaves DIR/port
# and the database quentar_test; `stop` ends the server; `resume` starts it again on the same data and
# port. A watcher stops it too when the process that started it (the test runner) ends, however it ends.
# Usage: log-test-server.sh start|stop|resume DIR [PID]   (PID: the runner to outlive; default the caller)
set -euo pipefail
action=${1:?usage: log-test-server.sh start|stop DIR}
dir=$(realpath -m "${2:?usage: log-test-server.sh start|stop DIR}")
bin=$(pg_config --bindir)
runner_pid=${3:-}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

serve() { # on port $1; the watcher: when the runner is gone, so is the server
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-p $1 -k $dir -c listen_addresses=127.0.0.1" start >/dev/null
  echo "$1" >"$dir/port"
  local runner=${runner_pid:-$PPID}
  setsid bash -c "while kill -0 $runner 2>/dev/null && [ -f '$dir/port' ]; do sleep 1; done; \
    exec bash '$0' stop '$dir'" </dev/null >/dev/null 2>&1 &
}

case "$action" in
start)
  stop
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  echo "$port" >"$dir/listen-port"
  serve "$port"
  "$bin/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 \
    -c "CREATE DATABASE quentar_test" >/dev/null
  echo "log test server on 127.0.0.1:$port ($dir)"
  ;;
resume)
  serve "$(cat "$dir/listen-port")"
  ;;
stop)
  rm -f "$dir/port"
  stop
  ;;
*)
  echo "usage: log-test-server.sh start|stop|resume DIR" >&2
  exit 64
  ;;
esac
