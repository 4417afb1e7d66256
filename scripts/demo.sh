#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB with demo data under .demo/ and
# opens the client against it. The server and its data are kept between runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
# Only what the demo runs: the program and the tool that writes its settings.
bash "$root/scripts/build.sh" fenestrix fenestrix-writeconfig fenestrix-board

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
else
  # The schema creates only what is missing: a demo database of an older build gets the newer
  # tables and triggers (and their sums of the lines already stored).
  bash "$root/scripts/db-local.sh" sql "$db" fenestrix <"$root/sql/schema.sql"
fi

# SysConfig.ini beside the binary, with the password scrambled the way the program reads it.
# The password goes through standard input ("-"), not the command line.
printf '%s\n' "$dbpass" | "$build/bin/fenestrix-writeconfig" "$build/bin" 127.0.0.1 "$port" fenestrix - fenestrix

# The message-board page and the version file of the update check: fenestrix-board on a free
# port, its settings beside it (readable by the owner only), its static folder under .demo/.
board_static="$demo/board-static"
mkdir -p "$board_static"
if [ ! -f "$board_static/Version.txt" ]; then
  # The running version: the automatic check stays quiet until this line names another one.
  printf '1.0.0.0\r\nfenestrix\r\nstable\r\n' >"$board_static/Version.txt"
fi
(umask 077; cat >"$build/bin/fenestrix-board.ini" <<INI
[Database]
Host=127.0.0.1
Port=$port
User=fenestrix
Password=$dbpass
Name=fenestrix
[Server]
Listen=127.0.0.1
Port=0
StaticDir=$board_static
PageSize=20
INI
)
board_running() {
  [ -f "$demo/board.pid" ] && [ "$(readlink "/proc/$(cat "$demo/board.pid")/exe" 2>/dev/null)" = "$(readlink -f "$build/bin/fenestrix-board")" ]
}
# A server left from an earlier run is replaced, so that it reads the settings just written.
if board_running; then
  kill "$(cat "$demo/board.pid")"
  sleep 0.5
fi
nohup "$build/bin/fenestrix-board" >"$demo/board.log" 2>&1 </dev/null &
echo $! >"$demo/board.pid"
for _ in $(seq 1 50); do
  grep -q 'listening on' "$demo/board.log" && break
  sleep 0.2
done
board_url=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$demo/board.log" | tail -n 1)
if [ -z "$board_url" ]; then
  echo "fenestrix-board did not start:" >&2
  cat "$demo/board.log" >&2
  exit 1
fi
# The client's addresses of the board and of the version file, and the demo's updater.
ini="$build/bin/SysConfig.ini"
grep -viE '^(MessageBoardAddr|UpdateAddr)=' "$ini" >"$ini.tmp" || true
sed -i "/^\[Config\]/a MessageBoardAddr=$board_url\r\nUpdateAddr=${board_url}static/Version.txt\r" "$ini.tmp"
# The reminder's sound, unless one was chosen in the settings already.
if ! grep -qiE '^Sound=.+' "$ini.tmp"; then
  grep -viE '^Sound=' "$ini.tmp" >"$ini.tmp2" || true
  sed -i "/^\[Config\]/a Sound=$build/bin/Sound/Ding.wav\r" "$ini.tmp2"
  mv "$ini.tmp2" "$ini.tmp"
fi
chmod 600 "$ini.tmp" && mv "$ini.tmp" "$ini"
install -m 755 "$root/scripts/demo-updater.sh" "$build/bin/Update"

cat <<TXT
Fenestrix demo database: 127.0.0.1:$port, database fenestrix.
Demo logins:
  admin   / admin888    administrator, level 9
  clerk   / clerk888    order clerk, level 2
  viewer  / viewer888   viewer, level 1
  retired / retired888  disabled account
Message board page: $board_url   (version file: $board_static/Version.txt)
Stop the demo servers with: bash scripts/db-local.sh stop .demo/db; kill \$(cat .demo/board.pid)
TXT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run the client on a virtual screen with:"
  echo "  xvfb-run -a -s '-screen 0 1366x768x24' $build/bin/fenestrix"
  exit 0
fi
exec "$build/bin/fenestrix"
