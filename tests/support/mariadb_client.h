#pragma once
// The `mariadb` command-line client against the test server: the reference for what a SQL file
// means and for what a value looks like.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "server_env.h"

namespace pellory::testing {

struct ClientOutcome {
  int exit_code = -1;
  std::string output;  // standard output and standard error together
};

inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Runs `mariadb --batch --skip-column-names [database] < file` with the test server's login.
inline ClientOutcome RunMariadbFile(const std::filesystem::path& file,
                                    const std::string& database = "") {
  std::string command = "MYSQL_PWD=" + ShellQuoted(Env("PELLORY_TEST_MYSQL_PASSWORD")) +
                        " mariadb --batch --skip-column-names -h " +
                        ShellQuoted(Env("PELLORY_TEST_MYSQL_HOST")) + " -P " +
                        ShellQuoted(Env("PELLORY_TEST_MYSQL_PORT")) + " -u " +
                        ShellQuoted(Env("PELLORY_TEST_MYSQL_USER"));
  if (!database.empty()) command += " " + ShellQuoted(database);
  command += " < " + ShellQuoted(file.string()) + " 2>&1";
  ClientOutcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    outcome.output.append(buffer.data(), n);
  }
  int status = ::pclose(pipe);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The same for a SQL text, through a temporary file.
inline ClientOutcome RunMariadb(const std::string& sql, const std::string& database = "") {
  static int counter = 0;
  std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("pellory-mariadb-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sql");
  std::ofstream(file, std::ios::binary) << sql;
  ClientOutcome outcome = RunMariadbFile(file, database);
  std::filesystem::remove(file);
  return outcome;
}

}  // namespace pellory::testing
