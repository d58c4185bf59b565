#pragma once
// The MariaDB of tools/test-servers.sh, and scratch databases that are dropped at scope exit.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "driver/mysql_driver.h"
#include "mysql/connection.h"
#include "server_env.h"
#include "service/records/connection_config.h"

namespace pellory::testing {

inline mysql::ConnectionParams AdminParams(std::string database = "") {
  mysql::ConnectionParams p;
  p.host = Env("PELLORY_TEST_MYSQL_HOST");
  p.port = static_cast<unsigned>(std::atoi(Env("PELLORY_TEST_MYSQL_PORT").c_str()));
  p.user = Env("PELLORY_TEST_MYSQL_USER");
  p.password = Env("PELLORY_TEST_MYSQL_PASSWORD");
  p.database = std::move(database);
  return p;
}

inline ConnectionConfig SessionConfig(const std::string& id, const std::string& database) {
  ConnectionConfig c;
  c.id = id;
  c.name = "test " + id;
  c.host = Env("PELLORY_TEST_MYSQL_HOST");
  c.port = Env("PELLORY_TEST_MYSQL_PORT");
  c.user = Env("PELLORY_TEST_MYSQL_USER");
  c.password = Env("PELLORY_TEST_MYSQL_PASSWORD");
  c.dbname = database;
  return c;
}

// An admin connection for setting up and inspecting; fails the test when it cannot log in.
inline std::unique_ptr<mysql::Connection> AdminConnection(std::string database = "") {
  auto c = mysql::Connection::Open(AdminParams(std::move(database)));
  if (!c.ok()) {
    ADD_FAILURE() << "admin connection: " << c.error().message;
    return nullptr;
  }
  return std::move(c).value();
}

inline void Exec(mysql::Connection& c, const std::string& sql) {
  auto done = c.Execute(sql);
  ASSERT_TRUE(done.ok()) << sql << ": " << done.error().message;
}

// First column of the first row as text ("" for none or NULL).
inline std::string Scalar(mysql::Connection& c, const std::string& sql) {
  auto stream = c.Query(sql);
  if (!stream.ok()) {
    ADD_FAILURE() << sql << ": " << stream.error().message;
    return "";
  }
  auto next = stream->Next();
  std::string value = next.ok() && *next ? std::string(stream->value(0).value_or("")) : "";
  while (next.ok() && *next) next = stream->Next();
  return value;
}

// How many server threads are running exactly this statement text.
inline std::string RunningCount(const std::string& statement) {
  auto admin = AdminConnection();
  if (!admin) return "";
  return Scalar(*admin, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = '" +
                            statement + "'");
}

// Requests stop on `source` once `statement` shows in the process list (bounded wait).
inline std::jthread StopWhenRunning(std::stop_source& source, std::string statement) {
  return std::jthread([&source, statement = std::move(statement)] {
    for (int i = 0; i < 600 && RunningCount(statement) != "1"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    source.request_stop();
  });
}

class ScratchDatabase {
 public:
  explicit ScratchDatabase(const std::string& suffix = "") {
    static std::atomic<int> counter{0};
    name_ = fmt::format("pellory_dbt_{}_{}{}", ::getpid(), counter++, suffix);
    admin_ = AdminConnection();
    if (admin_) Exec(*admin_, "CREATE DATABASE " + driver::QuoteIdentifier(name_));
  }
  ~ScratchDatabase() {
    if (admin_) (void)admin_->Execute("DROP DATABASE IF EXISTS " + driver::QuoteIdentifier(name_));
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;

  const std::string& name() const { return name_; }
  // Runs setup statements inside the database.
  void Run(const std::string& sql) {
    ASSERT_TRUE(admin_);
    Exec(*admin_, "USE " + driver::QuoteIdentifier(name_));
    Exec(*admin_, sql);
  }
  mysql::Connection& admin() { return *admin_; }

 private:
  std::string name_;
  std::unique_ptr<mysql::Connection> admin_;
};

}  // namespace pellory::testing
