#!/usr/bin/env bash
# A consistent, compressed, dated dump of the shop's database, taken while workstations write.
#   backup.sh --config FILE --database NAME --dir DIR [--keep N] [--desync]
#   --config   a client option file ([client] host, port, user, password; mode 0600), so that no
#              password is on a command line
#   --database the shop's database
#   --dir      where the dumps go: NAME-YYYYmmdd-HHMMSS-mmm.sql.gz (the names sort by their time)
#   --keep     how many dumps of this database to keep (default 14); older ones are removed
#   --desync   on a Galera node: take the node out of flow control while dumping (wsrep_desync),
#              so the cluster does not wait for it; needs the SUPER right
# The dump is one transaction (--single-transaction): a snapshot of the moment it starts, with every
# committed line and none half-stored, without locking the tables. Routines and triggers come with it.
# Prints the dump's path. A failed dump leaves no file behind and exits non-zero.
set -euo pipefail

config=; database=; dir=; keep=14; desync=0
while [ $# -gt 0 ]; do
  case "$1" in
    --config) config=${2:?}; shift 2 ;;
    --database) database=${2:?}; shift 2 ;;
    --dir) dir=${2:?}; shift 2 ;;
    --keep) keep=${2:?}; shift 2 ;;
    --desync) desync=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$config" ] && [ -n "$database" ] && [ -n "$dir" ] || {
  echo "usage: $0 --config FILE --database NAME --dir DIR [--keep N] [--desync]" >&2; exit 2; }
[[ "$database" =~ ^[A-Za-z0-9_]+$ ]] || { echo "database name must be letters, digits and _" >&2; exit 2; }
[[ "$keep" =~ ^[1-9][0-9]*$ ]] || { echo "--keep must be a positive number" >&2; exit 2; }
[ -r "$config" ] || { echo "cannot read $config" >&2; exit 2; }

find_bin() { for b in "$@"; do command -v "$b" 2>/dev/null && return 0; for d in /usr/bin /usr/sbin; do [ -x "$d/$b" ] && { echo "$d/$b"; return 0; }; done; done; return 1; }
dump=$(find_bin mariadb-dump mysqldump) || { echo "mariadb-dump not found (apt-get install mariadb-client)" >&2; exit 1; }
client=$(find_bin mariadb mysql) || { echo "mariadb client not found" >&2; exit 1; }

mkdir -p "$dir"
umask 077
stamp=$(date +%Y%m%d-%H%M%S-%3N)
target="$dir/$database-$stamp.sql.gz"
n=1
while [ -e "$target" ]; do n=$((n + 1)); target="$dir/$database-$stamp$n.sql.gz"; done
partial="$target.part"
trap 'rm -f "$partial"' EXIT

if [ "$desync" = 1 ]; then
  "$client" --defaults-extra-file="$config" -e "SET GLOBAL wsrep_desync=ON"
  trap 'rm -f "$partial"; "$client" --defaults-extra-file="$config" -e "SET GLOBAL wsrep_desync=OFF" || true' EXIT
fi

"$dump" --defaults-extra-file="$config" --single-transaction --routines --triggers --skip-lock-tables \
  --default-character-set=utf8mb4 --hex-blob "$database" | gzip -6 >"$partial"
# Only a complete dump (the tool writes this line last) becomes a backup.
gzip -dc "$partial" | tail -n 1 | grep -q '^-- Dump completed' || { echo "the dump is incomplete" >&2; exit 1; }
mv "$partial" "$target"
echo "$target"

# Keep the newest $keep dumps of this database (names sort by their date).
mapfile -t old < <(ls -1 "$dir" | grep -E "^$database-[0-9]{8}-[0-9]{6}-[0-9]+\.sql\.gz$" | LC_ALL=C sort | head -n -"$keep")
for f in "${old[@]}"; do rm -f -- "$dir/$f"; done
