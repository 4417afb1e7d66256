#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite against a throw-away MariaDB.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   a separate build in build-sanitize/ with AddressSanitizer and
#                                UndefinedBehaviorSanitizer, leak detection on
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sanitize=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/deps.sh"
if [ "$sanitize" -eq 1 ]; then
  export FENESTRIX_BUILD_DIR=${FENESTRIX_BUILD_DIR:-$root/build-sanitize}
  export FENESTRIX_BUILD_TYPE=Debug
  export FENESTRIX_SANITIZE=1
  # Any finding fails the test that caused it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
fi
bash "$root/scripts/build.sh"

dbdir=$(mktemp -d "${TMPDIR:-/tmp}/fenestrix-testdb.XXXXXX")
cleanup() {
  bash "$root/scripts/db-local.sh" stop "$dbdir" >/dev/null 2>&1 || true
  rm -rf "$dbdir"
}
# The cleanup runs once, on every way out; a signal only turns into an exit.
trap cleanup EXIT
trap 'exit 130' INT TERM
bash "$root/scripts/db-local.sh" start "$dbdir"

# A password-protected TCP user for the tests: they connect the way the program does. The
# statement goes through the client's standard input, so the password is on no command line.
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
bash "$root/scripts/db-local.sh" sql "$dbdir" <<SQL
CREATE USER 'fenestrix_test'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'fenestrix_test'@'127.0.0.1' WITH GRANT OPTION;
SQL

export FENESTRIX_TEST_DB_HOST=127.0.0.1
export FENESTRIX_TEST_DB_PORT=$(cat "$dbdir/port")
export FENESTRIX_TEST_DB_USER=fenestrix_test
export FENESTRIX_TEST_DB_PASSWORD=$password

cd "${FENESTRIX_BUILD_DIR:-$root/build}"
set +e
ctest --output-on-failure -j 2
status=$?
exit $status
