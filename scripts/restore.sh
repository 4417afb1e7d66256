#!/usr/bin/env bash
# Loads a dump made by backup.sh into a database of the given name.
#   restore.sh --config FILE --file DUMP.sql.gz --database NAME [--replace]
#   --config   a client option file ([client] host, port, user, password; mode 0600) of an account
#              that may create databases
#   --database the database to load into; it must not exist yet, unless --replace is given (then it
#              is dropped and made again: everything in it is lost)
# The database is made with utf8mb4. When loading fails, the database this run made is dropped again.
set -euo pipefail

config=; file=; database=; replace=0
while [ $# -gt 0 ]; do
  case "$1" in
    --config) config=${2:?}; shift 2 ;;
    --file) file=${2:?}; shift 2 ;;
    --database) database=${2:?}; shift 2 ;;
    --replace) replace=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$config" ] && [ -n "$file" ] && [ -n "$database" ] || {
  echo "usage: $0 --config FILE --file DUMP.sql.gz --database NAME [--replace]" >&2; exit 2; }
[[ "$database" =~ ^[A-Za-z0-9_]+$ ]] || { echo "database name must be letters, digits and _" >&2; exit 2; }
[ -r "$config" ] || { echo "cannot read $config" >&2; exit 2; }
[ -r "$file" ] || { echo "cannot read $file" >&2; exit 2; }
gzip -t "$file" || { echo "$file is not a complete gzip file" >&2; exit 1; }

find_bin() { for b in "$@"; do command -v "$b" 2>/dev/null && return 0; for d in /usr/bin /usr/sbin; do [ -x "$d/$b" ] && { echo "$d/$b"; return 0; }; done; done; return 1; }
client=$(find_bin mariadb mysql) || { echo "mariadb client not found" >&2; exit 1; }
sql() { "$client" --defaults-extra-file="$config" --batch --skip-column-names "$@"; }

exists=$(sql -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='$database'")
if [ "$exists" != 0 ]; then
  if [ "$replace" != 1 ]; then
    echo "database $database exists; nothing was changed (give --replace to overwrite it)" >&2
    exit 3
  fi
  sql -e "DROP DATABASE \`$database\`"
fi
sql -e "CREATE DATABASE \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
if ! gzip -dc "$file" | sql --default-character-set=utf8mb4 "$database"; then
  sql -e "DROP DATABASE \`$database\`" || true
  echo "loading $file failed; database $database was removed again" >&2
  exit 1
fi
echo "restored $file into $database"
