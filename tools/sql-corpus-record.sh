#!/usr/bin/env bash
# Records, for each text of the SQL corpus, the statements the `mariadb` client sends for it
# (read from the server's general log) as the "sent" list of its .json file: the reference
# the splitters' tests compare with. Run inside the throwaway servers:
#   tools/test-servers.sh run tools/sql-corpus-record.sh [tests/sqltext/corpus/NAME.sql ...]
# The general log keeps characters beyond three UTF-8 bytes as escapes: keep emoji out of the
# corpus texts (the lexer's own tests cover them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
corpus=$root/tests/sqltext/corpus
args=(-h "$PELLORY_TEST_MYSQL_HOST" -P "$PELLORY_TEST_MYSQL_PORT" -u "$PELLORY_TEST_MYSQL_USER" -p"$PELLORY_TEST_MYSQL_PASSWORD")
sql() { mariadb "${args[@]}" --default-character-set=utf8mb4 -N -r -e "$1"; }

sql "SET GLOBAL log_output = 'TABLE'; SET GLOBAL general_log = 1"
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then files=("$corpus"/*.sql); fi
for file in "${files[@]}"; do
  sql "DROP DATABASE IF EXISTS corpus_run; CREATE DATABASE corpus_run; TRUNCATE mysql.general_log"
  mariadb "${args[@]}" --default-character-set=utf8mb4 --force corpus_run < "$file" > /dev/null 2>&1 || true
  # Hex keeps the bytes exactly as the server received them.
  sent=$(sql "SELECT HEX(argument) FROM mysql.general_log
              WHERE command_type = 'Query' AND thread_id <> CONNECTION_ID()
                AND argument <> 'select @@version_comment limit 1'")
  SENT=$sent node -e '
    const fs = require("fs");
    const path = process.argv[1].replace(/\.sql$/, ".json");
    const data = fs.existsSync(path) ? JSON.parse(fs.readFileSync(path, "utf8")) : { about: "" };
    const lines = process.env.SENT.split("\n").filter((line) => line !== "");
    data.sent = lines.map((hex) => Buffer.from(hex, "hex").toString("utf8"));
    fs.writeFileSync(path, JSON.stringify(data, null, 2) + "\n");
  ' "$file"
  echo "$(basename "$file")"
done
sql "SET GLOBAL general_log = 0; DROP DATABASE IF EXISTS corpus_run"
