#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster on loopback, in a folder of its own.
#   cluster.sh start DIR        create (first time) and start nodes 1, 2, 3 in order; returns once all
#                               three are synced, ready and see a cluster of three
#   cluster.sh stop DIR         stop the nodes this script started in DIR (3, then 2, then 1)
#   cluster.sh status DIR       one line per node; exit 0 when all three run and are synced
#   cluster.sh sql DIR N [ARGS] run the mariadb client against node N as root
#   cluster.sh kill DIR N       end node N at once (SIGKILL), as a crash would
#   cluster.sh rejoin DIR N     start a killed or stopped node N again and wait until it is synced
# Node N listens for clients on 127.0.0.1:$(cat DIR/nodeN/port). Needs mariadb-server (galera-4)
# and rsync. As root the nodes run as the mysql user (the state transfer cannot run as root).
set -euo pipefail

cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|status|sql|kill|rejoin DIR [N] [ARGS...]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
provider=/usr/lib/galera/libgalera_smm.so

find_bin() { for b in "$@"; do command -v "$b" 2>/dev/null && return 0; for d in /usr/sbin /usr/bin; do [ -x "$d/$b" ] && { echo "$d/$b"; return 0; }; done; done; return 1; }
port_free() { ! (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null; }
node_dir() { echo "$dir/node$1"; }
pid_of() { cat "$(node_dir "$1")/mysqld.pid" 2>/dev/null || true; }
running() { local pid; pid=$(pid_of "$1"); [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; }
client() {
  local n=$1; shift
  "$(find_bin mariadb mysql)" --no-defaults --protocol=socket --socket="$(node_dir "$n")/mysqld.sock" -uroot "$@"
}
status_value() { client "$1" -N -B -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | awk '{print $2}'; }

# Free ports for the three nodes: client ports, then Galera's group, incremental and full transfer
# ports (each a block of three), chosen once and kept in DIR/ports.
choose_ports() {
  [ -f "$dir/ports" ] && return 0
  local base client_base p ok
  for base in $(seq 24500 30 26000); do
    ok=1
    for p in $(seq "$base" $((base + 11))); do port_free "$p" || { ok=0; break; }; done
    [ $ok = 1 ] && break
  done
  [ $ok = 1 ] || { echo "no free Galera ports" >&2; exit 1; }
  for client_base in $(seq 33200 3 33500); do
    ok=1
    for p in $client_base $((client_base + 1)) $((client_base + 2)); do port_free "$p" || { ok=0; break; }; done
    [ $ok = 1 ] && break
  done
  [ $ok = 1 ] || { echo "no free client ports" >&2; exit 1; }
  echo "$base $client_base" >"$dir/ports"
}

write_config() {
  local n=$1 nd base client_base
  nd=$(node_dir "$n")
  read -r base client_base <"$dir/ports"
  local g=$((base + n - 1)) ist=$((base + 3 + n - 1)) sst=$((base + 6 + n - 1)) port=$((client_base + n - 1))
  mkdir -p "$nd/data" "$nd/tmp"
  echo "$port" >"$nd/port"
  # The cluster's name must stay within Galera's 32 characters: named by a checksum of DIR.
  cat >"$nd/my.cnf" <<CNF
[mysqld]
datadir=$nd/data
tmpdir=$nd/tmp
socket=$nd/mysqld.sock
pid-file=$nd/mysqld.pid
log-error=$nd/mysqld.log
port=$port
bind-address=127.0.0.1
skip-name-resolve
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
innodb-buffer-pool-size=128M
innodb-flush-log-at-trx-commit=2
default_storage_engine=InnoDB
binlog_format=ROW
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$provider
wsrep_cluster_name=fenestrix_$(echo "$dir" | cksum | cut -d' ' -f1)
wsrep_cluster_address=gcomm://127.0.0.1:$base,127.0.0.1:$((base + 1)),127.0.0.1:$((base + 2))
wsrep_node_address=127.0.0.1:$g
wsrep_node_name=node$n
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$g;ist.recv_addr=127.0.0.1:$ist;evs.suspect_timeout=PT2S;evs.keepalive_period=PT0.5S"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$sst
CNF
  [ "$(id -u)" -eq 0 ] && echo "user=mysql" >>"$nd/my.cnf"
  return 0
}

own() { [ "$(id -u)" -eq 0 ] && chown -R mysql: "$dir" || true; }

wait_synced() {
  local n=$1 state
  for _ in $(seq 1 240); do
    kill -0 "$(cat "$(node_dir "$n")/launcher.pid")" 2>/dev/null || break
    state=$(status_value "$n" wsrep_local_state_comment || true)
    [ "$state" = Synced ] && [ "$(status_value "$n" wsrep_ready)" = ON ] && return 0
    sleep 0.5
  done
  echo "node $n did not reach Synced; see $(node_dir "$n")/mysqld.log" >&2
  tail -n 20 "$(node_dir "$n")/mysqld.log" >&2 || true
  return 1
}

start_node() {
  local n=$1; shift
  local nd; nd=$(node_dir "$n")
  rm -f "$nd/mysqld.pid"
  "$(find_bin mariadbd mysqld)" --defaults-file="$nd/my.cnf" "$@" >/dev/null 2>&1 &
  echo $! >"$nd/launcher.pid"
  wait_synced "$n"
}

# The position a killed node had reached, so that it rejoins by incremental transfer.
recovered_position() {
  local nd; nd=$(node_dir "$1")
  "$(find_bin mariadbd mysqld)" --defaults-file="$nd/my.cnf" --wsrep-recover --log-error="$nd/recover.log" >/dev/null 2>&1 || true
  sed -n 's/.*Recovered position: *\([0-9a-f-]*:-\?[0-9]*\).*/\1/p' "$nd/recover.log" | tail -n 1
}

case "$cmd" in
  start)
    [ -x "$provider" ] || [ -f "$provider" ] || { echo "the Galera provider $provider is missing (package galera-4)" >&2; exit 1; }
    if running 1 && running 2 && running 3; then echo "cluster already running in $dir"; exit 0; fi
    choose_ports
    for n in 1 2 3; do write_config "$n"; done
    if [ ! -d "$(node_dir 1)/data/mysql" ]; then
      userarg=(); [ "$(id -u)" -eq 0 ] && userarg=(--user=mysql)
      own
      "$(find_bin mariadb-install-db mysql_install_db)" --no-defaults --datadir="$(node_dir 1)/data" "${userarg[@]}" \
        --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; exit 1; }
    fi
    own
    # Node 1 starts a new cluster only when it was the last to stop (safe_to_bootstrap).
    grastate="$(node_dir 1)/data/grastate.dat"
    [ -f "$grastate" ] && sed -i 's/^safe_to_bootstrap: 0/safe_to_bootstrap: 1/' "$grastate"
    running 1 || start_node 1 --wsrep-new-cluster
    running 2 || start_node 2
    running 3 || start_node 3
    for n in 1 2 3; do
      size=$(status_value "$n" wsrep_cluster_size)
      [ "$size" = 3 ] || { echo "node $n sees a cluster of ${size:-?}, not 3" >&2; exit 1; }
    done
    echo "Galera cluster running in $dir: nodes on 127.0.0.1 ports $(cat "$(node_dir 1)/port"), $(cat "$(node_dir 2)/port"), $(cat "$(node_dir 3)/port")"
    ;;
  stop)
    for n in 3 2 1; do
      running "$n" || continue
      pid=$(pid_of "$n")
      kill "$pid"
      for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid" || true
      echo "node $n stopped"
    done
    ;;
  status)
    all=0
    for n in 1 2 3; do
      if running "$n"; then
        echo "node $n: port $(cat "$(node_dir "$n")/port"), $(status_value "$n" wsrep_local_state_comment), cluster size $(status_value "$n" wsrep_cluster_size)"
        [ "$(status_value "$n" wsrep_local_state_comment)" = Synced ] || all=1
      else
        echo "node $n: not running"; all=1
      fi
    done
    exit $all
    ;;
  sql)
    n=${3:?node number}; shift 3
    client "$n" "$@"
    ;;
  kill)
    n=${3:?node number}
    running "$n" || { echo "node $n is not running" >&2; exit 1; }
    pid=$(pid_of "$n")
    kill -9 "$pid"
    for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    echo "node $n killed"
    ;;
  rejoin)
    n=${3:?node number}
    running "$n" && { echo "node $n already running"; exit 0; }
    position=$(recovered_position "$n")
    own
    if [ -n "$position" ]; then start_node "$n" --wsrep-start-position="$position"; else start_node "$n"; fi
    echo "node $n synced"
    ;;
  *)
    echo "unknown command $cmd" >&2; exit 2 ;;
esac
