#!/usr/bin/env bash
# Installs, builds and starts Orvisto on the embedded SQLite databases.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DORVISTO_TESTS=OFF -DORVISTO_BENCH=OFF
if [ ! -x "$root/build/bin/orvisto" ]; then
  echo "The program orvisto is not built yet: the libraries are built in build/lib."
  exit 0
fi
exec "$root/build/bin/orvisto" "$@"
