#pragma once
// What the database benchmarks share: the throwaway server's admin login, statements that must
// work, a session on a database, and timing. Run them under tools/test-servers.sh.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "mysql/connection.h"
#include "server_env.h"
#include "service/db/db_service.h"

namespace pellory::bench {

using pellory::testing::Env;

inline mysql::ConnectionParams AdminParams() {
  return {Env("PELLORY_TEST_MYSQL_HOST"),
          static_cast<unsigned>(std::stoi(Env("PELLORY_TEST_MYSQL_PORT"))),
          "",
          Env("PELLORY_TEST_MYSQL_USER"),
          Env("PELLORY_TEST_MYSQL_PASSWORD"),
          ""};
}

inline std::unique_ptr<mysql::Connection> OpenOrExit(const mysql::ConnectionParams& params) {
  auto connection = mysql::Connection::Open(params);
  if (!connection.ok()) {
    fmt::print(stderr, "{}\n", connection.error().message);
    std::exit(1);
  }
  return std::move(connection).value();
}

inline void MustRun(mysql::Connection& c, const std::string& sql) {
  auto done = c.Execute(sql);
  if (!done.ok()) {
    fmt::print(stderr, "{}: {}\n", sql, done.error().message);
    std::exit(1);
  }
}

// Drops and recreates `database` and makes it the connection's current one.
inline void FreshDatabase(mysql::Connection& c, const std::string& database) {
  MustRun(c, "DROP DATABASE IF EXISTS " + database);
  MustRun(c, "CREATE DATABASE " + database);
  MustRun(c, "USE " + database);
}

// Connects `service` to `database` as session `id` with the admin login.
inline ConnectionConfig ConnectOrExit(DBService& service, const mysql::ConnectionParams& admin,
                                      const std::string& id, const std::string& database) {
  ConnectionConfig config;
  config.id = id;
  config.host = admin.host;
  config.port = std::to_string(admin.port);
  config.user = admin.user;
  config.password = admin.password;
  config.dbname = database;
  if (Status s = service.Connect(config); !s.ok()) {
    fmt::print(stderr, "{}\n", s.error().message);
    std::exit(1);
  }
  return config;
}

inline double MedianMs(int runs, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace pellory::bench
