#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite against a throw-away MariaDB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

dbdir=$(mktemp -d "${TMPDIR:-/tmp}/fenestrix-testdb.XXXXXX")
cleanup() {
  bash "$root/scripts/db-local.sh" stop "$dbdir" >/dev/null 2>&1 || true
  rm -rf "$dbdir"
}
trap cleanup EXIT INT TERM
bash "$root/scripts/db-local.sh" start "$dbdir"

# A password-protected TCP user for the tests: they connect the way the program does.
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
bash "$root/scripts/db-local.sh" sql "$dbdir" -e \
  "CREATE USER 'fenestrix_test'@'127.0.0.1' IDENTIFIED BY '$password';
   GRANT ALL PRIVILEGES ON *.* TO 'fenestrix_test'@'127.0.0.1' WITH GRANT OPTION;"

export FENESTRIX_TEST_DB_HOST=127.0.0.1
export FENESTRIX_TEST_DB_PORT=$(cat "$dbdir/port")
export FENESTRIX_TEST_DB_USER=fenestrix_test
export FENESTRIX_TEST_DB_PASSWORD=$password

cd "${FENESTRIX_BUILD_DIR:-$root/build}"
set +e
ctest --output-on-failure -j 2
status=$?
exit $status
