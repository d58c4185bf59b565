/*
 * Spawns a backend binary with its standard output on a pipe, reads the first line it prints as
 * its address, and by default trades the launch token in that line through OpenSession. Start
 * blocks until the line or end of file arrives. An error return destroys the half-built object,
 * and its destructor kills and reaps a child that is already running. pid_ holds that ownership:
 * above zero there is a child left to reap, and a completed stop sets it back to 0.
 */
#include "backend_process.h"

#include "bridge_client.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace pellory::testing {

Result<std::unique_ptr<BackendProcess>> BackendProcess::Start(const std::string& binary,
                                                              const std::string& dataDir) {
  return Start(binary, dataDir, Options{});
}

Result<std::unique_ptr<BackendProcess>> BackendProcess::Start(const std::string& binary,
                                                              const std::string& dataDir,
                                                              const Options& options) {
  int out[2];
  if (pipe(out) != 0) return Error{"pipe failed"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> settings = options.env;
  settings.push_back("PELLORY_DATA_DIR=" + dataDir);
  // Names are compared with their '=', so "PATH=" does not match a setting "PATHEXT=x". An
  // inherited entry without '=' gives an empty name, which every setting starts with, so it is
  // dropped too.
  auto replaced = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& setting : settings) {
      if (setting.starts_with(name)) return true;
    }
    for (const std::string& gone : options.unset) {
      if (name == gone + "=") return true;
    }
    return false;
  };
  std::vector<char*> env;
  // The array borrows the strings' own storage, so settings must stay unchanged until the spawn is
  // done.
  for (std::string& setting : settings) env.push_back(setting.data());
  for (char** e = environ; *e; ++e) {
    if (!replaced(*e)) env.push_back(*e);
  }
  env.push_back(nullptr);
  std::vector<std::string> args = {binary, "--browser"};
  if (!options.openBrowser) args.push_back("--no-open-browser");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::unique_ptr<BackendProcess> process(new BackendProcess());
  int spawned = posix_spawn(&process->pid_, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the read loop below would never see end of file from a
  // child that exits without printing.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    process->pid_ = 0;
    return Error{"cannot start " + binary};
  }
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') process->line_.push_back(c);
  close(out[0]);
  std::smatch match;
  if (!std::regex_match(process->line_, match,
                        std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))"))) {
    return Error{"unexpected address line: " + process->line_};
  }
  process->port_ = static_cast<unsigned short>(std::stoi(match[1]));
  process->launch_token_ = match[2];
  if (!options.tradeToken) return process;
  auto session = OpenSession(process->port_, process->launch_token_);
  if (!session) return Error{"the launch token was not accepted: " + session.error().message};
  process->credential_ = std::move(*session);
  return process;
}

int BackendProcess::Stop() {
  int status = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  return status;
}

std::optional<int> BackendProcess::StopWithin(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child runs. The check comes before the deadline test, so even a
    // zero limit polls once. On a timeout pid_ stays set for the destructor.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      return status;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

BackendProcess::~BackendProcess() {
  if (pid_ > 0 && kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
}

}  // namespace pellory::testing
