#!/usr/bin/env bash
# Installs what Orvisto needs to build, run and test on Debian 12. Safe to run again.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql tdsodbc postgresql sqlite3
  qt6-base-dev qt6-qpa-plugins libxlsxwriter-dev libfreetype-dev libfontconfig-dev
  fonts-liberation2 fonts-crosextra-carlito qpdf poppler-utils xdg-utils
  python3 python3-openpyxl clang libclang-rt-14-dev
  locales socat procps
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests run once under a Russian locale: numbers must not change with it.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# The server dialect keeps its SQL Server words for FreeTDS, registered under that name.
if ! odbcinst -q -d 2>/dev/null | grep -qx '\[SQL Server\]'; then
  tds=$(ls /usr/lib/*/odbc/libtdsodbc.so 2>/dev/null | head -n 1 || true)
  if [ -n "$tds" ]; then
    printf '[SQL Server]\nDescription=FreeTDS\nDriver=%s\n' "$tds" > /tmp/orvisto-tds.ini
    $SUDO odbcinst -i -d -f /tmp/orvisto-tds.ini >/dev/null
    rm -f /tmp/orvisto-tds.ini
  fi
fi
