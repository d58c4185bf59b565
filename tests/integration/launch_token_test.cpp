// Browser mode hands the browser a private forwarding page, never the launch address: another
// local user reading every process's arguments and environment while the app starts never sees
// the token.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "backend_process.h"
#include "bridge_client.h"
#include "file_text.h"
#include "temp_dir.h"

extern char** environ;

namespace pellory {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

// Starts `argv` with standard input and output (and error) on pipes of ours.
struct Child {
  pid_t pid = 0;
  int in = -1;   // its standard input
  int out = -1;  // its standard output

  static Child Spawn(std::vector<std::string> args) {
    int in_pipe[2], out_pipe[2];
    Child child;
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      child.pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    child.in = in_pipe[1];
    child.out = out_pipe[0];
    return child;
  }

  // Reads its output until a line holds `text`; false when it ends or stays silent for long.
  bool WaitForLine(const std::string& text, std::string& lines) {
    for (;;) {
      if (std::string::size_type at = lines.find(text); at != std::string::npos) return true;
      pollfd ready{out, POLLIN, 0};
      if (::poll(&ready, 1, 60000) <= 0) return false;
      char buffer[4096];
      ssize_t n = ::read(out, buffer, sizeof buffer);
      if (n <= 0) return false;
      lines.append(buffer, n);
    }
  }

  // Ends it and gives everything it printed after `lines`.
  std::string Stop(std::string lines) {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::close(in);
      char buffer[4096];
      for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) lines.append(buffer, n);
      ::waitpid(pid, nullptr, 0);
      ::close(out);
      pid = 0;
    }
    return lines;
  }
};

template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 3000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Stands in for the desktop's opener: notes what it was given and how private it is, then opens
// it in a real (headless) Chromium, which follows the page and trades the token.
constexpr const char* kFakeOpener = R"sh(#!/bin/sh
printf '%s\n' "$1" > "$OPEN_LOG/target"
stat -c '%a %u' "$1" "$(dirname "$1")" > "$OPEN_LOG/privacy.part"
mv "$OPEN_LOG/privacy.part" "$OPEN_LOG/privacy"
echo $$ > "$OPEN_LOG/pid"
exec chromium --headless=new --no-sandbox --disable-gpu --no-first-run \
  --user-data-dir="$OPEN_LOG/profile" "$1" >"$OPEN_LOG/chromium.log" 2>&1
)sh";

void EndBrowser(const fs::path& pidFile) {
  std::ifstream in(pidFile);
  pid_t pid = 0;
  if (!(in >> pid) || pid <= 0) return;
  ::kill(pid, SIGTERM);  // not our child: the backend started it
  WaitFor([&] { return ::kill(pid, 0) != 0; });
}

// The watcher, as user nobody, once it has read all processes and has been seen to notice what
// a process of ours shows in its arguments, with that process's ancestors; pid 0 when not.
Child StartWatcher(std::string& seen) {
  Child watcher = Child::Spawn({"setpriv", "--reuid=" + std::to_string(kNobody),
                                "--regid=" + std::to_string(kNobody), "--clear-groups",
                                PELLORY_PROC_WATCH_BIN});
  if (watcher.pid <= 0 || !watcher.WaitForLine("watching\n", seen)) {
    seen = watcher.Stop(seen);
    return watcher;
  }
  // Its own text: another run of this test may show one at the same time.
  std::string shown;
  std::random_device random;
  while (shown.size() < 64) shown += "0123456789abcdef"[random() % 16];
  Child shows = Child::Spawn({"sh", "-c", "read line", shown});
  bool noticed = watcher.WaitForLine(shown, seen);
  shows.Stop("");
  // …and it names the process's ancestors, this test among them.
  if (noticed) {
    std::string line = seen.substr(seen.find(shown));
    line = line.substr(0, line.find('\n')) + " ";
    noticed = line.find(" " + std::to_string(::getpid()) + " ") != std::string::npos;
  }
  if (!noticed) seen = watcher.Stop(seen);
  return watcher;
}

TEST(LaunchToken, AnotherUserReadingProcessesNeverSeesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  struct Case {
    const char* name;
    bool runtimeDir;  // $XDG_RUNTIME_DIR set: the page goes there, else into the data directory
  };
  for (const Case& c : {Case{"runtime folder", true}, Case{"data directory", false}}) {
    SCOPED_TRACE(c.name);
    testing::TempDir data, runtime, tools, log;
    ::chmod(runtime.path().c_str(), 0700);
    fs::path opener = tools.Write("xdg-open", kFakeOpener);
    ::chmod(opener.c_str(), 0755);

    std::string seen;
    Child watcher = StartWatcher(seen);
    ASSERT_GT(watcher.pid, 0) << seen;

    testing::BackendProcess::Options options;
    options.openBrowser = true;
    options.tradeToken = false;
    options.env = {"PATH=" + tools.path().string() + ":" + std::getenv("PATH"),
                   "OPEN_LOG=" + log.path().string()};
    if (c.runtimeDir) {
      options.env.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
    } else {
      options.unset.push_back("XDG_RUNTIME_DIR");
    }
    auto backend =
        testing::BackendProcess::Start(PELLORY_TEST_HOST_BIN, data.path().string(), options);
    ASSERT_TRUE(backend.ok()) << backend.error().message;
    const std::string token = (*backend)->launch_token();
    ASSERT_EQ(token.size(), 64u);

    ASSERT_TRUE(WaitFor([&] { return fs::exists(log.path() / "privacy"); }));
    fs::path page = testing::Slurp((log.path() / "target").string());
    page = page.string().substr(0, page.string().find('\n'));
    const fs::path folder = c.runtimeDir ? runtime.path() / "pellory" : data.path() / "launch";
    EXPECT_EQ(page.parent_path(), folder);
    const std::string uid = std::to_string(::geteuid());
    EXPECT_EQ(testing::Slurp((log.path() / "privacy").string()),
              "600 " + uid + "\n700 " + uid + "\n");
    // The browser followed the page and traded the token; the page is gone at once.
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(page); })) << page;
    auto again = testing::OpenSession((*backend)->port(), token);
    EXPECT_EQ(again.ok() ? "traded again" : again.error().message, "HTTP 403");
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);

    int status = (*backend)->Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EndBrowser(log.path() / "pid");
    std::string lines = watcher.Stop(seen);
    EXPECT_EQ(lines.find(token), std::string::npos) << lines;
  }
}

// The process whose parent is `parent` and whose name is `name`; 0 when there is none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string stat = testing::Slurp(entry.path() / "stat");
    std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent && stat.substr(open + 1, close - open - 1) == name) {
      return static_cast<pid_t>(std::stol(entry.path().filename().string()));
    }
  }
  return 0;
}

// The native window loads the address in its own web view: nothing it starts (WebKit's helper
// processes) carries a token in its arguments.
TEST(LaunchToken, TheNativeWindowHandsItToNoOtherProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  testing::TempDir data;
  std::string seen;
  Child watcher = StartWatcher(seen);
  ASSERT_GT(watcher.pid, 0) << seen;

  Child display = Child::Spawn({"xvfb-run", "-a", "env", "PELLORY_DATA_DIR=" + data.path().string(),
                                "PELLORY_TRACE_START=1", "NO_AT_BRIDGE=1", PELLORY_TEST_HOST_BIN});
  ASSERT_GT(display.pid, 0);
  std::string output;
  // The page traded its token and opened the bridge: the web view and its helpers are running.
  EXPECT_TRUE(display.WaitForLine("startup: bridge opened", output)) << output;
  pid_t app = 0;
  EXPECT_TRUE(WaitFor([&] { return (app = ChildNamed(display.pid, "pellory-test-ho")) > 0; }));
  if (app > 0) ::kill(app, SIGTERM);
  output = display.Stop(output);

  // Anything found below the virtual display's script came from the app or what it started.
  const std::string lines = watcher.Stop(seen);
  std::istringstream found(lines);
  const std::string below = " " + std::to_string(display.pid) + " ";
  for (std::string line; std::getline(found, line);) {
    EXPECT_EQ((line + " ").find(below), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace pellory
