#!/usr/bin/env bash
# Gives the throwaway MariaDB the shape of a large server: one database with many tables
# (t_0 … t_19999) and thousands of small databases (db_0000 …). Batched statements over several
# client connections side by side; nothing is made twice when the shape is already there.
#   bench/large_server.sh [DATABASE] [TABLES] [DATABASES]   (defaults: large_tables 20000 3000)
# Needs PELLORY_TEST_MYSQL_* (tools/test-servers.sh).
set -euo pipefail
database=${1:-large_tables}
tables=${2:-20000}
databases=${3:-3000}
streams=12
batch=200
: "${PELLORY_TEST_MYSQL_PORT:?run inside tools/test-servers.sh}"
[[ $database =~ ^[A-Za-z0-9_]+$ ]] || { echo "database name: letters, digits and _ only" >&2; exit 2; }

sql() {
  MYSQL_PWD=$PELLORY_TEST_MYSQL_PASSWORD mariadb --no-defaults -h "$PELLORY_TEST_MYSQL_HOST" \
    -P "$PELLORY_TEST_MYSQL_PORT" -u "$PELLORY_TEST_MYSQL_USER" --batch --skip-column-names "$@"
}

have_tables=$(sql -e "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$database'")
have_databases=$(sql -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'db\\_%'")

# Statements for the items FROM..TO of one stream, printed in batches of one line each.
table_statements() {
  local from=$1 to=$2 i line=""
  echo "USE \`$database\`;"
  for ((i = from; i < to; i++)); do
    line+="CREATE TABLE IF NOT EXISTS t_$i (id INT PRIMARY KEY, name VARCHAR(40), created_at DATETIME) ENGINE=MyISAM;"
    if (((i - from + 1) % batch == 0)); then echo "$line"; line=""; fi
  done
  [[ -z $line ]] || echo "$line"
}
database_statements() {
  local from=$1 to=$2 i line=""
  for ((i = from; i < to; i++)); do
    line+="CREATE DATABASE IF NOT EXISTS db_$(printf '%04d' "$i");"
    if (((i - from + 1) % batch == 0)); then echo "$line"; line=""; fi
  done
  [[ -z $line ]] || echo "$line"
}

# Runs GENERATOR COUNT split over the streams, each through a client of its own.
in_streams() {
  local generator=$1 count=$2 s from to pids=()
  for ((s = 0; s < streams; s++)); do
    from=$((count * s / streams))
    to=$((count * (s + 1) / streams))
    "$generator" "$from" "$to" | sql &
    pids+=($!)
  done
  local failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}

if ((have_tables < tables)); then
  sql -e "CREATE DATABASE IF NOT EXISTS \`$database\`"
  in_streams table_statements "$tables"
fi
if ((have_databases < databases)); then
  in_streams database_statements "$databases"
fi
