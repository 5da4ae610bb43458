#!/usr/bin/env bash
# Installs, builds and runs every test: the normal build against real SQLite and a local PostgreSQL,
# and the thread-sanitizer build of the suites labelled "tsan".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
source "$root/scripts/pg.sh"
pg_start
trap pg_stop EXIT
export ORVISTO_TEST_PG_DSN
status=0
(cd "$root/build" && LANG=C.UTF-8 ctest -j "$(nproc)" --output-on-failure --timeout 300 --no-tests=error) || status=1
# The suites of the threaded code once more under the thread sanitizer.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DORVISTO_TSAN=ON -DORVISTO_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$(nproc)"
(cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
   ctest -j "$(nproc)" --output-on-failure --timeout 300 --no-tests=error) || status=1
exit $status
