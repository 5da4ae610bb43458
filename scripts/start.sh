#!/usr/bin/env bash
# Installs, builds and starts Orvisto on the embedded SQLite databases (arguments go to the program).
# The program has a build folder of its own: options cached in build/ would otherwise leave the
# tests of scripts/test.sh switched off.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build-app -DORVISTO_TESTS=OFF -DORVISTO_BENCH=OFF -DORVISTO_GUI=ON
exec "$root/build-app/bin/orvisto" "$@"
