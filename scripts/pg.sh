# A throw-away PostgreSQL for the tests: its own folder, its own socket, no TCP. Source it, then
# pg_start / pg_stop. Sets ORVISTO_TEST_PG_DSN to an ODBC connection string for psqlODBC.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
pg_dir=""
pg_as() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
pg_start() {
  pg_dir=$(mktemp -d /tmp/orvisto-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres "$pg_dir"
  pg_as "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
  pg_as "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w -o "-k $pg_dir -c listen_addresses='' -p 54329" start >/dev/null
  pg_as "$pg_bin/createdb" -h "$pg_dir" -p 54329 -U postgres orvisto_test
  ORVISTO_TEST_PG_DSN="Driver={PostgreSQL Unicode};Servername=$pg_dir;Port=54329;Database=orvisto_test;Username=postgres"
  export ORVISTO_TEST_PG_DSN ORVISTO_TEST_PG_DIR="$pg_dir"
}
pg_stop() {
  [ -n "$pg_dir" ] || return 0
  if [ -f "$pg_dir/data/postmaster.pid" ]; then
    kill -INT "$(head -n 1 "$pg_dir/data/postmaster.pid")" 2>/dev/null || true
    for _ in $(seq 50); do [ -f "$pg_dir/data/postmaster.pid" ] || break; sleep 0.1; done
  fi
  rm -rf "$pg_dir"
  pg_dir=""
}
