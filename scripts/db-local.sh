#!/usr/bin/env bash
# A private MariaDB server in a folder of its own; nothing touches a system-wide server.
#   db-local.sh start DIR [PORT]   create (first time) and start it, wait until it answers
#   db-local.sh stop DIR           stop the server this script started in DIR
#   db-local.sh status DIR         say whether it runs (exit 0 when it does)
#   db-local.sh sql DIR [ARGS...]  run the mariadb client against it as root
# FENESTRIX_DB_SERVER_ARGS adds server options at start (blank-separated), for example the
# --ssl-ca/--ssl-cert/--ssl-key of a server that offers TLS.
set -euo pipefail

cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|status|sql DIR [PORT|ARGS...]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"; sock="$dir/mysqld.sock"; pidfile="$dir/mysqld.pid"; portfile="$dir/port"; log="$dir/mysqld.log"

find_bin() { for b in "$@"; do command -v "$b" 2>/dev/null && return 0; for d in /usr/sbin /usr/bin; do [ -x "$d/$b" ] && { echo "$d/$b"; return 0; }; done; done; return 1; }

running() {
  # A server killed and not yet reaped (a zombie) no longer runs.
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null \
    && ! grep -qs '^State:[[:space:]]*Z' "/proc/$(cat "$pidfile")/status"
}

client() {
  "$(find_bin mariadb mysql)" --no-defaults --protocol=socket --socket="$sock" -uroot "$@"
}

free_port() {
  local p
  for p in $(seq 33060 33160); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

case "$cmd" in
  start)
    if running; then echo "MariaDB already running in $dir on port $(cat "$portfile")"; exit 0; fi
    userarg=()
    [ "$(id -u)" -eq 0 ] && userarg=(--user=root)
    if [ ! -d "$data/mysql" ]; then
      mkdir -p "$data"
      "$(find_bin mariadb-install-db mysql_install_db)" --no-defaults --datadir="$data" "${userarg[@]}" \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; exit 1; }
    fi
    port=${3:-}
    [ -n "$port" ] || { [ -f "$portfile" ] && port=$(cat "$portfile"); } || true
    if [ -z "$port" ] || (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then port=$(free_port); fi
    echo "$port" >"$portfile"
    # Temporary tables in a folder of their own: servers sharing /tmp can remove each other's files.
    mkdir -p "$dir/tmp"
    read -r -a extraargs <<<"${FENESTRIX_DB_SERVER_ARGS:-}"
    # The extra options come last, so theirs win. A character set of their own comes with its
    # default collation unless they name one: utf8mb4's collation would refuse it.
    owncharset=0; owncollation=0
    for a in "${extraargs[@]}"; do
      case "$a" in
        --character[-_]set[-_]server=*) owncharset=1 ;;
        --collation[-_]server=*) owncollation=1 ;;
      esac
    done
    charset=(--character-set-server=utf8mb4)
    [ "$owncharset" = 1 ] && [ "$owncollation" = 0 ] || charset+=(--collation-server=utf8mb4_general_ci)
    # What the server says before its log is open (an option it refuses) goes to its own file.
    "$(find_bin mariadbd mysqld)" --no-defaults --datadir="$data" --tmpdir="$dir/tmp" --socket="$sock" --port="$port" \
      --bind-address=127.0.0.1 --pid-file="$pidfile" --log-error="$log" \
      --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 --skip-name-resolve \
      "${charset[@]}" "${userarg[@]}" \
      "${extraargs[@]}" >"$dir/mysqld.out" 2>&1 &
    launcher=$!
    echo "$launcher" >"$dir/launcher.pid"
    # A busy machine (a test suite beside a build) may take a while; a server that has ended
    # (its port taken meanwhile, say) is not waited for.
    for _ in $(seq 1 360); do
      if client -e "SELECT 1" >/dev/null 2>&1; then
        echo "MariaDB running in $dir on port $port"
        exit 0
      fi
      kill -0 "$launcher" 2>/dev/null || break
      sleep 0.5
    done
    echo "MariaDB did not answer; see $log" >&2
    tail -n 20 "$log" "$dir/mysqld.out" >&2 2>/dev/null || true
    exit 1
    ;;
  stop)
    if running; then
      pid=$(cat "$pidfile")
      kill "$pid"
      for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid" || true
      echo "MariaDB in $dir stopped"
    fi
    ;;
  status)
    if running; then echo "running on port $(cat "$portfile")"; exit 0; fi
    echo "not running"; exit 1
    ;;
  sql)
    shift 2
    client "$@"
    ;;
  *)
    echo "unknown command $cmd" >&2; exit 2 ;;
esac
