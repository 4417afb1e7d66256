#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB with demo data under .demo/ and
# opens the client against it. The server and its data are kept between runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

build=${FENESTRIX_BUILD_DIR:-$root/build}
demo="$root/.demo"
db="$demo/db"
bash "$root/scripts/db-local.sh" start "$db"
port=$(cat "$db/port")

# The program connects over TCP with a password of its own, kept in .demo/ (never in the repo).
if [ ! -f "$demo/db-password" ]; then
  (umask 077; head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16 >"$demo/db-password")
fi
dbpass=$(cat "$demo/db-password")
if [ ! -f "$demo/loaded" ]; then
  # Through standard input: the password is on no command line that ps shows.
  bash "$root/scripts/db-local.sh" sql "$db" <<SQL
CREATE DATABASE IF NOT EXISTS fenestrix CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE USER IF NOT EXISTS 'fenestrix'@'127.0.0.1' IDENTIFIED BY '$dbpass';
GRANT ALL PRIVILEGES ON fenestrix.* TO 'fenestrix'@'127.0.0.1';
SQL
  bash "$root/scripts/db-local.sh" sql "$db" fenestrix <"$root/sql/schema.sql"
  bash "$root/scripts/db-local.sh" sql "$db" fenestrix <"$root/sql/demo-data.sql"
  touch "$demo/loaded"
fi

# SysConfig.ini beside the binary, with the password scrambled the way the program reads it.
# The password goes through standard input ("-"), not the command line.
printf '%s\n' "$dbpass" | "$build/bin/fenestrix-writeconfig" "$build/bin" 127.0.0.1 "$port" fenestrix - fenestrix

cat <<TXT
Fenestrix demo database: 127.0.0.1:$port, database fenestrix.
Demo logins:
  admin   / admin888    administrator, level 9
  clerk   / clerk888    order clerk, level 2
  viewer  / viewer888   viewer, level 1
  retired / retired888  disabled account
Stop the demo server with: bash scripts/db-local.sh stop .demo/db
TXT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run the client on a virtual screen with:"
  echo "  xvfb-run -a -s '-screen 0 1366x768x24' $build/bin/fenestrix"
  exit 0
fi
exec "$build/bin/fenestrix"
