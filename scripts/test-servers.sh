#!/usr/bin/env bash
# Starts and stops the throwaway servers the integration tests run against,
# all on 127.0.0.1 in a scratch folder:
#   PostgreSQL 15 with TLS and one without, MariaDB with TLS and one without,
#   a test CA that signed the servers' certificate and an unrelated second CA.
# The TLS servers also listen on 127.0.0.2, a name their certificate does not
# carry, for wrong-host tests.
#
#   test-servers.sh start DIR   starts them and writes DIR/env.sh (exports)
#   test-servers.sh stop DIR    stops every server started in DIR by its pid
set -euo pipefail
source "$(dirname "$0")/step.sh"

command=${1:?usage: test-servers.sh start|stop DIR}
dir=${2:?usage: test-servers.sh start|stop DIR}
pg_bin=/usr/lib/postgresql/15/bin

as_server_user() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    (( SECONDS < deadline )) || return 1
    sleep 0.2
  done
}

make_certificates() {
  local tls=$dir/tls
  mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vorn Test CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.crt" 2>/dev/null
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Unrelated CA" \
    -keyout "$tls/other-ca.key" -out "$tls/other-ca.crt" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' > "$tls/server.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
    -days 2 -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null
  chmod 0644 "$tls"/*.crt
}

start_postgres() {  # start_postgres NAME WITH_TLS
  local name=$1 with_tls=$2 data=$dir/$1 port
  port=$(free_port)
  mkdir -p "$data" "$dir/$name-socket"
  [[ $(id -u) -eq 0 ]] && chown postgres "$data" "$dir/$name-socket"
  local pwfile=$dir/$name-pw
  printf '%s\n' "$password" > "$pwfile"; chmod 0644 "$pwfile"
  as_server_user "$pg_bin/initdb" -D "$data/db" -U vorn --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 --no-sync >"$dir/$name-initdb.log" 2>&1
  rm -f "$pwfile"
  local listen="127.0.0.1"
  {
    echo "port = $port"
    echo "unix_socket_directories = '$dir/$name-socket'"
    echo "fsync = off"; echo "synchronous_commit = off"; echo "full_page_writes = off"
    if [[ $with_tls == yes ]]; then
      listen="127.0.0.1,127.0.0.2"
      cp "$dir/tls/server.crt" "$dir/tls/server.key" "$data/db/"
      [[ $(id -u) -eq 0 ]] && chown postgres "$data/db/server.crt" "$data/db/server.key"
      chmod 0600 "$data/db/server.key"
      echo "ssl = on"
      echo "ssl_cert_file = 'server.crt'"
      echo "ssl_key_file = 'server.key'"
    fi
    echo "listen_addresses = '$listen'"
  } >> "$data/db/postgresql.conf"
  as_server_user "$pg_bin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 30 start >/dev/null
  head -1 "$data/db/postmaster.pid" > "$dir/$name.pid"
  echo "$port"
}

start_mariadb() {  # start_mariadb NAME WITH_TLS
  local name=$1 with_tls=$2 data=$dir/$1 port
  port=$(free_port)
  mkdir -p "$data/db" "$data/tmp"
  mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$data/db" --skip-test-db \
    --auth-root-authentication-method=socket >"$dir/$name-install.log" 2>&1
  local tls_args=() bind=127.0.0.1
  if [[ $with_tls == yes ]]; then
    tls_args=(--ssl-ca="$dir/tls/ca.crt" --ssl-cert="$dir/tls/server.crt" --ssl-key="$dir/tls/server.key")
    bind=127.0.0.1,127.0.0.2
  else
    tls_args=(--skip-ssl)
  fi
  mariadbd --no-defaults --user="$(id -un)" --datadir="$data/db" --tmpdir="$data/tmp" \
    --socket="$data/mysqld.sock" --pid-file="$data/mysqld.pid" --log-error="$dir/$name.log" \
    --skip-networking=0 --bind-address="$bind" --port="$port" --skip-name-resolve \
    "${tls_args[@]}" >/dev/null 2>&1 &
  echo $! > "$dir/$name.pid"
  wait_for 60 mariadb --no-defaults --socket="$data/mysqld.sock" -uroot -e 'SELECT 1' \
    || { echo "MariaDB $name did not start; see $dir/$name.log" >&2; return 1; }
  mariadb --no-defaults --socket="$data/mysqld.sock" -uroot <<SQL
CREATE DATABASE vorn_test;
CREATE USER 'vorn'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'vorn'@'127.0.0.2' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'vorn'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'vorn'@'127.0.0.2' WITH GRANT OPTION;
SQL
  echo "$port"
}

start() {
  step "making the folder $dir"
  rm -rf "$dir"; mkdir -p "$dir"; chmod 0755 "$dir"
  step "making the test certificates"
  password=$(openssl rand -hex 12)
  make_certificates
  local pg pg_plain my my_plain
  step "starting PostgreSQL (logs in $dir/postgres*/server.log)"
  pg=$(start_postgres postgres yes)
  pg_plain=$(start_postgres postgres-plain no)
  step "creating the database vorn_test on PostgreSQL"
  for name in postgres postgres-plain; do
    as_server_user "$pg_bin/psql" -h "$dir/$name-socket" -p "$([[ $name == postgres ]] && echo "$pg" || echo "$pg_plain")" \
      -U vorn -d postgres -qc 'CREATE DATABASE vorn_test' >/dev/null
  done
  step "starting MariaDB (logs in $dir/mariadb*.log)"
  my=$(start_mariadb mariadb yes)
  my_plain=$(start_mariadb mariadb-plain no)
  step "writing $dir/env.sh"
  cat > "$dir/env.sh" <<ENV
export VORN_TEST_PG_HOST=127.0.0.1
export VORN_TEST_PG_PORT=$pg
export VORN_TEST_PG_PLAIN_PORT=$pg_plain
export VORN_TEST_PG_USER=vorn
export VORN_TEST_PG_PASSWORD=$password
export VORN_TEST_PG_DATABASE=vorn_test
export VORN_TEST_MARIADB_HOST=127.0.0.1
export VORN_TEST_MARIADB_PORT=$my
export VORN_TEST_MARIADB_PLAIN_PORT=$my_plain
export VORN_TEST_MARIADB_USER=vorn
export VORN_TEST_MARIADB_PASSWORD=$password
export VORN_TEST_MARIADB_DATABASE=vorn_test
export VORN_TEST_CA=$dir/tls/ca.crt
export VORN_TEST_OTHER_CA=$dir/tls/other-ca.crt
ENV
  echo "Test servers running; environment in $dir/env.sh"
}

stop() {
  step "stopping the servers in $dir"
  for name in postgres postgres-plain; do
    [[ -f $dir/$name/db/postmaster.pid ]] && as_server_user "$pg_bin/pg_ctl" -D "$dir/$name/db" -m immediate stop >/dev/null 2>&1 || true
  done
  for pidfile in "$dir"/*.pid; do
    [[ -f $pidfile ]] || continue
    kill "$(cat "$pidfile")" 2>/dev/null || true
  done
  for pidfile in "$dir"/*.pid; do
    [[ -f $pidfile ]] || continue
    local pid; pid=$(cat "$pidfile")
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$pidfile"
  done
}

case $command in
  start) start ;;
  stop) stop ;;
  *) echo "usage: test-servers.sh start|stop DIR" >&2; exit 2 ;;
esac
