#!/usr/bin/env bash
# Loads a dump made by backup.sh into a database of the given name. The database of that name is at
# every moment either what it was before or the dump's complete content, never something between.
#   restore.sh --config FILE --file DUMP.sql.gz --database NAME [--replace] [--schema FILE]
#   --config   a client option file ([client] host, port, user, password; mode 0600) of an account
#              that may create databases
#   --database the database to load into; it must not exist yet, unless --replace is given (then its
#              tables are replaced by the dump's: everything in it is lost)
#   --schema   the program's sql/schema.sql (default: ../sql/schema.sql beside this script, else
#              ../share/fenestrix-board/schema.sql beside it as the package installs it, else
#              /usr/share/doc/fenestrix/schema.sql); the dump must hold every table and trigger it makes
#
# How: the dump must end with the line mariadb-dump writes last ("-- Dump completed") and must not
# choose a database of its own (USE, CREATE DATABASE). It is loaded into a scratch database
# (NAME_rs_ and a random suffix), which must then hold every table and trigger of the schema and no
# views, routines or events; the row count of each table is printed. Only then the tables become
# NAME's, all in one RENAME TABLE statement; with --replace the same statement moves NAME's old
# tables into a second scratch database (NAME_ra_…), dropped once the new tables stand. MariaDB does
# not move a table with triggers to another database, so the triggers are taken off the scratch
# tables before that statement (the old table carrying them stays in NAME under a scratch name until
# then) and made again on the new tables right after it: a line written in that instant would miss
# them, so close the workstations before replacing. Whatever fails, NAME is left as it was and the
# scratch databases are dropped.
#
# Exit status (the reason is printed on stderr):
#   0  restored
#   1  the mariadb client or mariadb-dump is missing, or the server refused the work (connecting,
#      making the scratch database)
#   2  wrong arguments, or a file that cannot be read
#   3  NAME exists and --replace was not given
#   4  the file is not a complete gzip file (cut short, empty, not gzip at all)
#   5  the dump is incomplete: its last line is not "-- Dump completed" (cut short, empty, no dump)
#   6  the dump chooses a database of its own (USE, CREATE or DROP DATABASE)
#   7  loading the dump into the scratch database failed (a statement the server refused)
#   8  the dump lacks a table or a trigger of the schema (another program's database, an older one)
#   9  views, routines or events, in the dump or (with --replace) in NAME: they cannot be swapped
#      with the tables
#   10 the swap failed; NAME is as it was
#   11 the swap failed and putting NAME back failed too: nothing was dropped, the message says where
#      the old and the new tables are
set -euo pipefail
umask 077

config=; file=; database=; replace=0; schema=
while [ $# -gt 0 ]; do
  case "$1" in
    --config) config=${2:?}; shift 2 ;;
    --file) file=${2:?}; shift 2 ;;
    --database) database=${2:?}; shift 2 ;;
    --replace) replace=1; shift ;;
    --schema) schema=${2:?}; shift 2 ;;
    *) echo "未知参数：$1" >&2; exit 2 ;;
  esac
done
[ -n "$config" ] && [ -n "$file" ] && [ -n "$database" ] || {
  echo "用法：$0 --config FILE --file DUMP.sql.gz --database NAME [--replace] [--schema FILE]" >&2; exit 2; }
[[ "$database" =~ ^[A-Za-z0-9_]+$ ]] || { echo "数据库名只能由字母、数字和 _ 组成" >&2; exit 2; }
[ -r "$config" ] || { echo "无法读取 $config" >&2; exit 2; }
[ -r "$file" ] || { echo "无法读取 $file" >&2; exit 2; }
if [ -z "$schema" ]; then
  here=$(cd "$(dirname "$0")" && pwd)
  for s in "$here/../sql/schema.sql" "$here/../share/fenestrix-board/schema.sql" /usr/share/doc/fenestrix/schema.sql; do
    [ -r "$s" ] && { schema=$s; break; }
  done
  [ -n "$schema" ] || { echo "找不到 schema.sql，请用 --schema 指明" >&2; exit 2; }
fi
[ -r "$schema" ] || { echo "无法读取 $schema" >&2; exit 2; }
mapfile -t schema_tables < <(sed -nE \
  's/^[[:space:]]*CREATE[[:space:]]+TABLE[[:space:]]+(IF[[:space:]]+NOT[[:space:]]+EXISTS[[:space:]]+)?`?([A-Za-z0-9_]+).*/\2/Ip' "$schema")
mapfile -t schema_triggers < <(sed -nE \
  's/^[[:space:]]*CREATE[[:space:]]+(DEFINER[^[:space:]]+[[:space:]]+)?TRIGGER[[:space:]]+(IF[[:space:]]+NOT[[:space:]]+EXISTS[[:space:]]+)?`?([A-Za-z0-9_]+).*/\3/Ip' "$schema")
[ ${#schema_tables[@]} -gt 0 ] || { echo "$schema 中没有建表语句" >&2; exit 2; }

fail() { echo "$2" >&2; exit "$1"; }
unchanged="数据库 $database 未做任何改动"

# The file as a whole, before anything on the server: a complete gzip stream whose text ends with
# mariadb-dump's last line, and loads into whichever database the client is given.
gzip -t "$file" 2>/dev/null || fail 4 "$file 不是完整的 gzip 文件；$unchanged"
scan=$(gzip -dc "$file" | LC_ALL=C awk '
  /^[[:space:]]*([Uu][Ss][Ee][[:space:]`]|([Cc][Rr][Ee][Aa][Tt][Ee]|[Dd][Rr][Oo][Pp])[[:space:]]+([Dd][Aa][Tt][Aa][Bb][Aa][Ss][Ee]|[Ss][Cc][Hh][Ee][Mm][Aa])[[:space:]])/ { own = 1 }
  { last = $0 }
  END { print (last ~ /^-- Dump completed/ ? "complete" : "incomplete"), (own ? "own" : "-") }')
[ "${scan% *}" = complete ] || fail 5 "$file 不是完整的转储（最后一行不是 \"-- Dump completed\"，可能被截断或根本不是转储）；$unchanged"
[ "${scan#* }" = - ] || fail 6 "$file 中的语句会切换或新建数据库（USE / CREATE DATABASE），不是 backup.sh 做的单库转储；$unchanged"

find_bin() { for b in "$@"; do command -v "$b" 2>/dev/null && return 0; for d in /usr/bin /usr/sbin; do [ -x "$d/$b" ] && { echo "$d/$b"; return 0; }; done; done; return 1; }
client=$(find_bin mariadb mysql) || fail 1 "找不到 mariadb 客户端（apt-get install mariadb-client）"
dumper=$(find_bin mariadb-dump mysqldump) || fail 1 "找不到 mariadb-dump（apt-get install mariadb-client）"
sql() { "$client" --defaults-extra-file="$config" --default-character-set=utf8mb4 --batch --skip-column-names --raw "$@"; }
# Only the triggers of a database, as statements that make them again in the database they are loaded into.
dump_triggers() {
  "$dumper" --defaults-extra-file="$config" --default-character-set=utf8mb4 --skip-lock-tables --no-create-info \
    --no-data --triggers --skip-routines --skip-comments "$1"
}
qi() { local s=${1//\`/\`\`}; printf '`%s`' "$s"; }
random_suffix() { od -An -N8 -tx1 /dev/urandom | tr -d ' \n'; }
# Base tables, sequences and the like of a database (everything RENAME TABLE moves; views are not).
tables_of() { sql -e "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='$1' AND TABLE_TYPE<>'VIEW' ORDER BY TABLE_NAME"; }
triggers_of() { sql -e "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA='$1' ORDER BY TRIGGER_NAME"; }
# Which triggers a database has, on which table, when, and in which order: equal before and after a move.
trigger_shape() {
  sql -e "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER
          FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA='$1' ORDER BY TRIGGER_NAME"
}
others_of() {
  sql -e "SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='$1' AND TABLE_TYPE='VIEW')
               + (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA='$1')
               + (SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA='$1')"
}
# Names compared as the server compares them: a server with lower-case table names stores and
# lists them in lower case whatever the schema spells.
lower_names=0
same_name() { if [ "$lower_names" != 0 ]; then [ "${1,,}" = "${2,,}" ]; else [ "$1" = "$2" ]; fi; }
contains() { local x=$1 e; shift; for e in "$@"; do same_name "$e" "$x" && return 0; done; return 1; }
index_of() { local x=$1 i=0 e; shift; for e in "$@"; do [ "$e" = "$x" ] && { echo "$i"; return 0; }; i=$((i + 1)); done; return 1; }

exists=$(sql -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='$database'") \
  || fail 1 "无法连接数据库服务器；$unchanged"
if [ "$exists" != 0 ]; then
  [ "$replace" = 1 ] || fail 3 "数据库 $database 已存在，未做任何改动（要覆盖它请加 --replace）"
  [ "$(others_of "$database")" = 0 ] \
    || fail 9 "数据库 $database 中有视图、存储过程或事件，它们无法随数据表一起换掉；$unchanged"
fi

base=${database:0:40}
scratch="${base}_rs_$(random_suffix)"
aside="${base}_ra_$(random_suffix)"
work=$(mktemp -d)
# before: nothing of NAME touched; swapping: from the RENAME on until the new triggers stand; done.
phase=before
scratch_made=0; aside_made=0; target_made=0
old_tables=(); new_tables=(); subjects=(); parked=()

# Puts NAME back as it was once the RENAME statement has run (or may have run): every trigger off
# NAME, one RENAME moving the new tables back to the scratch database and the old ones home, the old
# triggers made again. Returns non-zero when NAME could not be put back.
put_back() {
  local t i in_aside moves=() drops=()
  # The statement did not run when the scratch database still holds every new table.
  [ "$(tables_of "$scratch" | wc -l)" -lt "${#new_tables[@]}" ] || return 0
  in_aside=$(tables_of "$aside")
  for t in $(triggers_of "$database"); do drops+=("DROP TRIGGER IF EXISTS $(qi "$database").$(qi "$t");"); done
  for t in "${new_tables[@]}"; do moves+=("$(qi "$database").$(qi "$t") TO $(qi "$scratch").$(qi "$t")"); done
  for t in "${old_tables[@]}"; do
    if grep -qxF -- "$t" <<<"$in_aside"; then
      moves+=("$(qi "$aside").$(qi "$t") TO $(qi "$database").$(qi "$t")")
    elif i=$(index_of "$t" "${subjects[@]}"); then
      moves+=("$(qi "$database").$(qi "${parked[$i]}") TO $(qi "$database").$(qi "$t")")
    fi
  done
  { printf '%s\n' "${drops[@]}"; echo "RENAME TABLE $(IFS=,; echo "${moves[*]}");"; } | sql "$database" || return 1
  sql "$database" <"$work/old-triggers.sql" || return 1
  [ "$(tables_of "$database")" = "$(printf '%s\n' "${old_tables[@]}")" ] || return 1
  [ "$(trigger_shape "$database")" = "$(cat "$work/old-shape")" ]
}

cleanup() {
  local status=$?
  trap - EXIT
  if [ "$phase" = swapping ]; then
    if [ "$target_made" = 1 ]; then
      sql -e "DROP DATABASE IF EXISTS $(qi "$database")" || true
      echo "数据库 $database 没有建立" >&2
    elif put_back; then
      echo "数据库 $database 已恢复原状" >&2
    else
      echo "无法把数据库 $database 恢复原状：旧的数据表在数据库 $aside 中（带触发器的表在 $database 中，名为 ${parked[*]:-（无）}），" \
        "新的数据表在 $database 或 $scratch 中；这些数据库都没有删除，请手工核对" >&2
      rm -rf "$work"
      exit 11
    fi
  fi
  [ "$scratch_made" = 1 ] && { sql -e "DROP DATABASE IF EXISTS $(qi "$scratch")" || true; }
  # The aside database holds NAME's old tables until the new ones stand: dropped only when empty.
  if [ "$aside_made" = 1 ] && [ "$(tables_of "$aside" | wc -l)" = 0 ]; then
    sql -e "DROP DATABASE IF EXISTS $(qi "$aside")" || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

sql -e "CREATE DATABASE $(qi "$scratch") CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci" \
  || fail 1 "无法建立临时数据库 $scratch；$unchanged"
scratch_made=1
gzip -dc "$file" | sql "$scratch" || fail 7 "载入 $file 失败（见上面服务器的报错）；$unchanged"

# The loaded dump, checked before anyone can see it.
lower_names=$(sql -e "SELECT @@lower_case_table_names") || fail 1 "无法读出服务器的设置；$unchanged"
mapfile -t new_tables < <(tables_of "$scratch")
missing=()
for t in "${schema_tables[@]}"; do contains "$t" "${new_tables[@]}" || missing+=("$t"); done
[ ${#missing[@]} -eq 0 ] || fail 8 "$file 中缺少数据表 ${missing[*]}（不是本程序的完整数据库转储）；$unchanged"
mapfile -t new_triggers < <(triggers_of "$scratch")
for t in "${schema_triggers[@]}"; do contains "$t" "${new_triggers[@]}" || missing+=("$t"); done
[ ${#missing[@]} -eq 0 ] || fail 8 "$file 中缺少触发器 ${missing[*]}（转储不完整或来自旧版本）；$unchanged"
[ "$(others_of "$scratch")" = 0 ] \
  || fail 9 "$file 中有视图、存储过程或事件，它们无法随数据表一起换入；$unchanged"
counts=()
for t in "${new_tables[@]}"; do counts+=("(SELECT COUNT(*) FROM $(qi "$scratch").$(qi "$t"))"); done
IFS=$'\t' read -r -a rows < <(sql -e "SELECT $(IFS=,; echo "${counts[*]}")") \
  || fail 7 "读不出载入的数据表；$unchanged"
[ ${#rows[@]} -eq ${#new_tables[@]} ] || fail 7 "读不出载入的数据表；$unchanged"
echo "已载入并检查 $file："
for i in "${!new_tables[@]}"; do printf '  %-32s %s 行\n' "${new_tables[$i]}" "${rows[$i]}"; done

# The new triggers as statements, then off the scratch tables (a table with triggers stays in its database).
dump_triggers "$scratch" >"$work/new-triggers.sql" || fail 1 "无法读出 $scratch 的触发器；$unchanged"
trigger_shape "$scratch" >"$work/new-shape"
drops=()
for t in "${new_triggers[@]}"; do drops+=("DROP TRIGGER $(qi "$scratch").$(qi "$t");"); done
if [ ${#drops[@]} -gt 0 ]; then
  printf '%s\n' "${drops[@]}" | sql || fail 10 "无法移除 $scratch 中的触发器；$unchanged"
fi

moves=()
if [ "$exists" = 0 ]; then
  sql -e "CREATE DATABASE $(qi "$database") CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci" \
    || { [ "$(sql -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='$database'")" = 0 ] \
           && fail 1 "无法建立数据库 $database"; fail 3 "数据库 $database 刚被别人建立，未做任何改动"; }
  target_made=1
else
  mapfile -t old_tables < <(tables_of "$database")
  mapfile -t subjects < <(sql -e "SELECT DISTINCT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS
                                   WHERE TRIGGER_SCHEMA='$database' ORDER BY EVENT_OBJECT_TABLE")
  dump_triggers "$database" >"$work/old-triggers.sql" || fail 1 "无法读出 $database 的触发器；$unchanged"
  trigger_shape "$database" >"$work/old-shape"
  sql -e "CREATE DATABASE $(qi "$aside") CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci" \
    || fail 1 "无法建立临时数据库 $aside；$unchanged"
  aside_made=1
  # A table with triggers leaves under a scratch name inside NAME, keeping its triggers until the
  # new ones replace them; every other old table goes straight to the aside database.
  parked_base="fxold_$(random_suffix)"
  for i in "${!subjects[@]}"; do parked+=("${parked_base}_$i"); done
  for t in "${old_tables[@]}"; do
    if i=$(index_of "$t" "${subjects[@]}"); then
      moves+=("$(qi "$database").$(qi "$t") TO $(qi "$database").$(qi "${parked[$i]}")")
    else
      moves+=("$(qi "$database").$(qi "$t") TO $(qi "$aside").$(qi "$t")")
    fi
  done
fi
for t in "${new_tables[@]}"; do moves+=("$(qi "$scratch").$(qi "$t") TO $(qi "$database").$(qi "$t")"); done

# The swap: one statement, so NAME holds either all the old tables or all the new ones.
phase=swapping
sql -e "RENAME TABLE $(IFS=,; echo "${moves[*]}")" || fail 10 "换入新数据表失败"
# The old triggers off NAME, the new ones on, the old tables that carried them aside.
{
  for t in $(triggers_of "$database"); do echo "DROP TRIGGER $(qi "$database").$(qi "$t");"; done
  cat "$work/new-triggers.sql"
  if [ ${#parked[@]} -gt 0 ]; then
    back=()
    for i in "${!parked[@]}"; do back+=("$(qi "$database").$(qi "${parked[$i]}") TO $(qi "$aside").$(qi "${subjects[$i]}")"); done
    echo "RENAME TABLE $(IFS=,; echo "${back[*]}");"
  fi
} | sql "$database" || fail 10 "在 $database 上重建触发器失败"
[ "$(trigger_shape "$database")" = "$(cat "$work/new-shape")" ] \
  || fail 10 "$database 上的触发器与转储中的不一致"
phase=done

if [ "$aside_made" = 1 ]; then
  sql -e "DROP DATABASE $(qi "$aside")" \
    || echo "警告：数据库 $database 已恢复，但无法删除存放旧数据表的数据库 $aside，请手工删除" >&2
  aside_made=0
fi
echo "已把 $file 恢复到数据库 $database"
