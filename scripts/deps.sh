#!/usr/bin/env bash
# Installs the Debian 12 packages Fenestrix needs, only those that are missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libgl-dev
  libmariadb-dev mariadb-server mariadb-client
  libicu-dev nettle-dev libsodium-dev libcpp-httplib-dev libqrencode-dev chromium
  coinor-libclp-dev coinor-libcbc-dev
  fonts-noto-cjk fonts-arphic-ukai
  xvfb xauth imagemagick poppler-utils zbar-tools openssl curl
  desktop-file-utils dpkg-dev
  libxlsxwriter-dev libzip-dev libfreexl-dev
  python3-openpyxl libreoffice-calc-nogui
)

# dpkg-query answers for one package without a pipe that pipefail could break.
missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  if [ "$status" != installed ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
