#!/usr/bin/env bash
# Installs, builds and runs every test: the normal build against real SQLite and a local PostgreSQL,
# the thread-sanitizer build of the suites labelled "tsan", the address- and undefined-behaviour-
# sanitizer build of the headless suites, and a short fuzz run of the driver.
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
# The headless suites (platform, texts, driver, storage, the engine's basics, tools) once more under
# the address and undefined-behaviour sanitizers, float casts included; the threaded ones are the
# thread sanitizer's above. Any finding ends its test with a failure.
cmake -S "$root" -B "$root/build-asan" -G Ninja -DORVISTO_SANITIZE=ON -DORVISTO_GUI=OFF -DORVISTO_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j "$(nproc)"
(cd "$root/build-asan" && ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
   ctest -j "$(nproc)" -L '^(platform|texts|driver|storage|engine_basics|tools)$' --output-on-failure --timeout 300 \
     --no-tests=error) || status=1
# The driver's reply parsers under libFuzzer for about a minute, when clang is there: any crash, leak
# or broken promise of a call fails the run (its input is left in build-fuzz/).
if command -v clang++ >/dev/null 2>&1; then
  cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVISTO_FUZZ=ON -DORVISTO_GUI=OFF -DORVISTO_TESTS=OFF -DORVISTO_BENCH=OFF >/dev/null
  cmake --build "$root/build-fuzz" -j "$(nproc)" --target driver_reply_fuzzer
  corpus=$(mktemp -d)
  "$root/build-fuzz/bin/driver_reply_fuzzer" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$root/build-fuzz/" "$corpus" "$root/fuzz/corpus/driver_replies" || status=1
  rm -rf "$corpus"
fi
exit $status
