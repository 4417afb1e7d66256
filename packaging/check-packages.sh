#!/usr/bin/env bash
# Makes both Debian packages from a build tree, as scripts/package.sh does, into a temporary folder
# and checks what a shop installs:  check-packages.sh BUILD_DIR
set -euo pipefail
build=$1
for t in fenestrix fenestrix-hashpw fenestrix-writeconfig fenestrix-board; do
  [ -x "$build/bin/$t" ] || { echo "SKIP: $t is not built"; exit 0; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
client=$(ls "$out"/fenestrix_*_amd64.deb)
board=$(ls "$out"/fenestrix-board_*_amd64.deb)
failures=0
check() { # description, command...
  local what=$1; shift
  if "$@" >/dev/null 2>&1; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
listing() { dpkg-deb -c "$1" | awk '{print $1, $6}'; }
has() { listing "$1" | grep -qE "^$2 \./$3\$"; }
field() { dpkg-deb -f "$1" "$2"; }

# The workstation program.
check "client: the program"                      has "$client" '-rwxr-xr-x' usr/lib/fenestrix/fenestrix
check "client: copyright"                        has "$client" '-rw-r--r--' usr/share/doc/fenestrix/copyright
check "client: copyright names the licence"      bash -c "dpkg-deb --fsys-tarfile '$client' | tar -xO ./usr/share/doc/fenestrix/copyright | grep -q '^License: Expat'"
check "client: depends on the X11 platform plugin" bash -c "dpkg-deb -f '$client' Depends | tr ',' '\n' | grep -qx ' *qt6-qpa-plugins'"
check "client: depends on the CJK fonts"         bash -c "dpkg-deb -f '$client' Depends | grep -q fonts-noto-cjk"
check "client: no board server inside"           bash -c "! dpkg-deb -c '$client' | grep -q fenestrix-board"

# The board server.
check "board: package name"                      test "$(field "$board" Package)" = fenestrix-board
check "board: the server"                        has "$board" '-rwxr-xr-x' usr/bin/fenestrix-board
check "board: systemd unit"                      has "$board" '-rw-r--r--' usr/lib/systemd/system/fenestrix-board.service
check "board: unit runs as its own user"         bash -c "dpkg-deb --fsys-tarfile '$board' | tar -xO ./usr/lib/systemd/system/fenestrix-board.service | grep -qx 'User=fenestrix-board'"
check "board: unit reads /etc/fenestrix-board.ini" bash -c "dpkg-deb --fsys-tarfile '$board' | tar -xO ./usr/lib/systemd/system/fenestrix-board.service | grep -q -- '--config /etc/fenestrix-board.ini'"
check "board: unit not enabled by the package"   bash -c "! dpkg-deb -c '$board' | grep -q 'etc/systemd' && ! dpkg-deb -I '$board' postinst | grep -qE 'systemctl (--[a-z-]+ )*enable|deb-systemd-helper enable'"
check "board: settings template"                 has "$board" '-rw-r--r--' usr/share/fenestrix-board/fenestrix-board.ini
check "board: no password file in /etc of the package" bash -c "! dpkg-deb -c '$board' | grep -q '\./etc/'"
check "board: postinst makes the settings 0600 for the service user" bash -c "dpkg-deb -I '$board' postinst | grep -q 'install -m 0600 -o fenestrix-board -g fenestrix-board'"
check "board: postinst makes the service user"   bash -c "dpkg-deb -I '$board' postinst | grep -q 'adduser --system --group'"
check "board: maintainer scripts are valid sh"   bash -c "for s in postinst prerm postrm; do dpkg-deb -I '$board' \$s | sh -n || exit 1; done"
check "board: depends on adduser and the client library" bash -c "dpkg-deb -f '$board' Depends | grep -q adduser && dpkg-deb -f '$board' Depends | grep -q libmariadb"
check "board: copyright"                         has "$board" '-rw-r--r--' usr/share/doc/fenestrix-board/copyright
check "board: no Qt"                             bash -c "! dpkg-deb -f '$board' Depends | grep -qi qt6"
check "board: admin-guide.md"                    has "$board" '-rw-r--r--' usr/share/doc/fenestrix-board/admin-guide.md
check "board: the schema outside /usr/share/doc" has "$board" '-rw-r--r--' usr/share/fenestrix-board/schema.sql
check "board: fenestrix-backup"                  has "$board" '-rwxr-xr-x' usr/sbin/fenestrix-backup
check "board: fenestrix-restore"                 has "$board" '-rwxr-xr-x' usr/sbin/fenestrix-restore
check "board: backup service and timer"          bash -c "dpkg-deb -c '$board' | grep -q 'usr/lib/systemd/system/fenestrix-backup.service\$' && dpkg-deb -c '$board' | grep -q 'usr/lib/systemd/system/fenestrix-backup.timer\$'"
check "board: backup settings template"          has "$board" '-rw-r--r--' usr/share/fenestrix-board/backup.cnf
check "board: postinst makes the backup settings root's only" bash -c "dpkg-deb -I '$board' postinst | grep -q 'install -m 0600 /usr/share/fenestrix-board/backup.cnf /etc/fenestrix/backup.cnf'"
check "board: timer not enabled by the package"  bash -c "! dpkg-deb -c '$board' | grep -q 'timers.target.wants' && ! dpkg-deb -I '$board' postinst | grep -qE 'systemctl (--[a-z-]+ )*enable|deb-systemd-helper enable'"
check "board: depends on the database client"    bash -c "dpkg-deb -f '$board' Depends | grep -q 'mariadb-client'"

# The shipped settings template is read by the server as it is installed.
tmp="$out/board-run"
mkdir -p "$tmp"
dpkg-deb -x "$board" "$tmp"
check "board: --config with a missing file is refused" bash -c "! '$tmp/usr/bin/fenestrix-board' --config '$out/none.ini'"
check "board: the installed restore finds the installed schema" bash -c "'$tmp/usr/sbin/fenestrix-restore' --config /dev/null --file /dev/null --database x; test \$? -eq 4"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
