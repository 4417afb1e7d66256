#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite against a throw-away MariaDB.
#   test.sh [--bench] [--cluster] [--sanitize] [--server-args "OPTIONS"] [CTEST ARGS...]
#   --bench     also build the benchmark programs (bench/); they are not run
#   --server-args "OPTIONS"
#               extra options for the throw-away server, blank-separated, after its own (the
#               later option wins): "--sql-mode=" for a lenient server, "--sql-mode=ANSI_QUOTES
#               --lower-case-table-names=1" for one that quotes and names things otherwise;
#               not with --cluster
#   --sanitize  a separate build in build-sanitize/ with AddressSanitizer and
#               UndefinedBehaviorSanitizer, leak detection on
#   --cluster   run the suite against node 1 of a throw-away three-node Galera cluster
#               (scripts/cluster.sh) instead of a single server
# The program's connection uses a workstation account with the rights docs/admin-guide.md gives
# (rows of the test database, ALTER on House_TblOrderId); a second, administrating account makes
# and drops each test's database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
buildargs=(); cluster=0; sanitize=0; serverargs=0
while [ $# -gt 0 ]; do
  case "$1" in
    --bench) buildargs+=(--bench); shift ;;
    --cluster) cluster=1; shift ;;
    --sanitize) sanitize=1; shift ;;
    --server-args)
      [ $# -ge 2 ] || { echo "--server-args needs the options as one argument" >&2; exit 2; }
      serverargs=1
      export FENESTRIX_DB_SERVER_ARGS="${FENESTRIX_DB_SERVER_ARGS:+$FENESTRIX_DB_SERVER_ARGS }$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ "$cluster" = 1 ] && [ "$serverargs" = 1 ]; then
  echo "--server-args applies to the single server only, not to --cluster" >&2; exit 2
fi
if [ "$sanitize" -eq 1 ]; then
  export FENESTRIX_BUILD_DIR=${FENESTRIX_BUILD_DIR:-$root/build-sanitize}
  export FENESTRIX_BUILD_TYPE=Debug
  export FENESTRIX_SANITIZE=1
  # Any finding fails the test that caused it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
fi
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "${buildargs[@]}"

dbdir=$(mktemp -d "${TMPDIR:-/tmp}/fenestrix-testdb.XXXXXX")
cleanup() {
  if [ "$cluster" = 1 ]; then
    bash "$root/scripts/cluster.sh" stop "$dbdir" >/dev/null 2>&1 || true
  else
    bash "$root/scripts/db-local.sh" stop "$dbdir" >/dev/null 2>&1 || true
  fi
  rm -rf "$dbdir"
}
# The cleanup runs once, on every way out; a signal only turns into an exit.
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ "$cluster" = 1 ]; then
  bash "$root/scripts/cluster.sh" start "$dbdir"
  sql() { bash "$root/scripts/cluster.sh" sql "$dbdir" 1 "$@"; }
  port=$(cat "$dbdir/node1/port")
else
  bash "$root/scripts/db-local.sh" start "$dbdir"
  sql() { bash "$root/scripts/db-local.sh" sql "$dbdir" "$@"; }
  port=$(cat "$dbdir/port")
fi

# Password-protected TCP accounts: the tests connect the way the program does. The statements go
# through the client's standard input, so no password is on a command line.
newpassword() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }
adminpassword=$(newpassword)
password=$(newpassword)
sql <<SQL
CREATE USER 'fenestrix_test'@'127.0.0.1' IDENTIFIED BY '$adminpassword';
GRANT ALL PRIVILEGES ON *.* TO 'fenestrix_test'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER 'fenestrix_ws'@'127.0.0.1' IDENTIFIED BY '$password';
SQL

export FENESTRIX_TEST_DB_HOST=127.0.0.1
export FENESTRIX_TEST_DB_PORT=$port
export FENESTRIX_TEST_DB_USER=fenestrix_ws
export FENESTRIX_TEST_DB_PASSWORD=$password
export FENESTRIX_TEST_DB_ADMIN_USER=fenestrix_test
export FENESTRIX_TEST_DB_ADMIN_PASSWORD=$adminpassword
if [ "$cluster" = 1 ]; then
  export FENESTRIX_TEST_CLUSTER_DIR=$dbdir
  export FENESTRIX_TEST_CLUSTER_NODES="127.0.0.1:$(cat "$dbdir/node1/port"),127.0.0.1:$(cat "$dbdir/node2/port"),127.0.0.1:$(cat "$dbdir/node3/port")"
fi

cd "${FENESTRIX_BUILD_DIR:-$root/build}"
set +e
ctest --output-on-failure -j 2 "$@"
status=$?
exit $status
