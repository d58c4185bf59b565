// Native window start: time from process start to the main window viewable on the X display,
// the start-up stages the process traces (PELLORY_TRACE_START), idle memory (PSS) of the
// process and its web view processes, and how it ends on SIGTERM. Every run is a new process
// on a fresh data directory. Needs a display: tools/bench.sh runs it under xvfb-run.
//   pellory_bench_native_start PELLORY_BINARY [RUNS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

// Starts the given program once per run and watches it from outside: X events tell when its window
// appears, its standard error carries the stage times, and /proc gives the memory of it and its
// descendants. StartRun::Go takes one process through spawn, wait for the window, idle time,
// memory reading and SIGTERM, and returns a Run. Pump is the one place that waits on both sources,
// and the waiting steps call it in a loop. The main function gathers the runs by stage and process
// kind and prints medians.
extern char** environ;

namespace {

// Compared exactly with the title of each newly mapped window, so it must match the program's main
// window title.
constexpr const char* kWindowTitle = "Pellory";
constexpr double kStartLimitMs = 30'000;
constexpr double kIdleSettleMs = 3'000;
constexpr double kExitLimitMs = 5'000;

// Milliseconds on the monotonic clock. The stage times the process prints are subtracted from
// readings of this function, so they must come from the same clock.
double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The process's descendants (the web view's processes), found through their parent ids.
std::vector<pid_t> Descendants(pid_t root) {
  std::map<pid_t, pid_t> parent_of;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      // Entries that are not process folders give 0 here, as their names do not start with a
      // number.
      if (pid <= 0) continue;
      std::ifstream stat(fmt::format("/proc/{}/stat", pid));
      std::string text((std::istreambuf_iterator<char>(stat)), {});
      // The command name stands in parentheses and may itself hold spaces or a closing
      // parenthesis, so the last one marks its end. In "12 (a) b) S 1" what follows is state S and
      // parent 1.
      auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      parent_of[pid] = parent;
    }
    closedir(proc);
  }
  std::vector<pid_t> found;
  std::set<pid_t> family{root};
  bool grew = true;
  while (grew) {
    grew = false;
    for (const auto& [pid, parent] : parent_of) {
      if (family.contains(parent) && family.insert(pid).second) {
        found.push_back(pid);
        grew = true;
      }
    }
  }
  return found;
}

// Alive and not a zombie (a process whose parent ended waits for init to reap it).
bool Running(pid_t pid) {
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

std::string Command(pid_t pid) {
  std::ifstream comm(fmt::format("/proc/{}/comm", pid));
  std::string name;
  std::getline(comm, name);
  return name;
}

// PSS splits each shared page among the processes that map it, so the figures of several processes
// can be added without counting pages twice. The file gives KiB, so 2048 becomes 2. Gives 0 when
// the file cannot be read.
double PssMb(pid_t pid) {
  std::ifstream rollup(fmt::format("/proc/{}/smaps_rollup", pid));
  std::string key;
  while (rollup >> key) {
    if (key == "Pss:") {
      double kib = 0;
      rollup >> kib;
      return kib / 1024;
    }
    rollup.ignore(1 << 20, '\n');
  }
  return 0;
}

// "backend", "network" or "web" (WebKit's process names are cut to 15 characters in comm).
std::string ProcessKind(pid_t pid, pid_t backend) {
  if (pid == backend) return "backend";
  std::string name = Command(pid);
  if (name.starts_with("WebKitNetwork")) return "network";
  if (name.starts_with("WebKitWebProc")) return "web";
  if (name.starts_with("WebKitGPU")) return "gpu";
  return name;
}

struct Run {
  // Stays empty when the window did not show in time or the process ended first.
  std::optional<double> viewable_ms;
  std::map<std::string, double> stages;  // stage → ms after process start
  std::map<std::string, double> pss_mb;  // process kind → PSS
  bool clean_exit = false;
  std::string exit_note;
};

// Good for one Go call: the collected text, the parse position and the open flag are not reset
// between calls.
class StartRun {
 public:
  StartRun(std::string binary, Display* display) : binary_(std::move(binary)), display_(display) {}

  Run Go() {
    Run run;
    char pattern[] = "/tmp/pellory-native-start.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      run.exit_note = "no temporary folder";
      return run;
    }
    std::filesystem::path data_dir = pattern;
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy made by dup2 as its
    // standard error does not inherit the flag and stays open.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
      run.exit_note = "no pipe";
      return run;
    }
    // Asked for before the process starts, so that even a very early window is reported.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);  // forget windows mapped before this run

    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // An inherited entry would come before the one added below, and a lookup usually takes the
      // first match.
      if (!std::string_view(*entry).starts_with("PELLORY_DATA_DIR=")) env_text.emplace_back(*entry);
    }
    env_text.push_back("PELLORY_DATA_DIR=" + (data_dir / "data").string());
    env_text.push_back("PELLORY_TRACE_START=1");
    std::vector<char*> env;
    // These pointers lead into env_text, so it must be complete by now: growing the vector could
    // move the strings.
    for (auto& entry : env_text) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<char*> argv = {binary_.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Read just before the spawn, so that creating the process counts as start time.
    start_ms_ = NowMs();
    int spawned = posix_spawn(&pid_, binary_.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this end stayed open here, reading the pipe would never report its end, and Pump could
    // not tell that the process had closed it.
    close(pipe_fds[1]);
    err_fd_ = pipe_fds[0];
    if (spawned != 0) {
      run.exit_note = fmt::format("cannot start {}", binary_);
      close(err_fd_);
      return run;
    }

    while (!run.viewable_ms && NowMs() - start_ms_ < kStartLimitMs && Pump(run, 50)) {
    }
    if (run.viewable_ms) {
      // Pumping instead of sleeping keeps the pipe drained, so the process cannot block on a full
      // one while it should be idle.
      double settle_until = NowMs() + kIdleSettleMs;
      while (NowMs() < settle_until && Pump(run, settle_until - NowMs())) {
      }
      MeasureMemory(run);
    }
    End(run);
    close(err_fd_);
    std::error_code ignored;
    std::filesystem::remove_all(data_dir, ignored);
    return run;
  }

 private:
  // Reads X events and the process's standard error for up to `wait_ms`; false once the
  // process has closed standard error (ended).
  bool Pump(Run& run, double wait_ms) {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {err_fd_, POLLIN, 0}};
    // A closed pipe stays ready for good, so it is left out once it has ended; otherwise each poll
    // would return at once. The floor of 1 ms matters because the time left can drop to zero or
    // below, and a negative timeout makes poll wait without limit.
    int ready = poll(fds, err_open_ ? 2 : 1, static_cast<int>(std::max(1.0, wait_ms)));
    // Taken right after the wake-up, so the title lookups below do not add to the window's time.
    double at = NowMs();
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      // The title is looked up only when a window is mapped, so it must be set by then. Later
      // matches do not change the first time.
      if (event.type == MapNotify && !run.viewable_ms && IsOurWindow(event.xmap.window)) {
        run.viewable_ms = at - start_ms_;
      }
    }
    if (ready > 0 && err_open_ && (fds[1].revents & (POLLIN | POLLHUP))) {
      char buffer[4096];
      ssize_t got = read(err_fd_, buffer, sizeof buffer);
      if (got <= 0) {
        err_open_ = false;
      } else {
        stderr_text_.append(buffer, static_cast<std::size_t>(got));
        ReadStages(run);
      }
    }
    return err_open_;
  }

  bool IsOurWindow(Window window) {
    char* name = nullptr;
    bool ours = XFetchName(display_, window, &name) != 0 && name != nullptr &&
                std::strcmp(name, kWindowTitle) == 0;
    if (name) XFree(name);
    return ours;
  }

  void ReadStages(Run& run) {
    // Works on whole lines only. A read can end in the middle of a line; that rest stays in the
    // buffer beyond parsed_ until its newline arrives.
    std::size_t end;
    while ((end = stderr_text_.find('\n', parsed_)) != std::string::npos) {
      std::string line = stderr_text_.substr(parsed_, end - parsed_);
      parsed_ = end + 1;
      if (!line.starts_with("startup: ")) continue;
      auto space = line.rfind(' ');
      std::string stage = line.substr(9, space - 9);
      // The last word is a time in nanoseconds. For "startup: window shown 5000000000" the stage
      // is "window shown", and with start_ms_ at 4800 it came after 200 ms.
      double ms = std::strtod(line.c_str() + space + 1, nullptr) / 1e6 - start_ms_;
      // A stage printed twice keeps its first time.
      run.stages.emplace(stage, ms);
    }
  }

  void MeasureMemory(Run& run) {
    run.pss_mb["backend"] += PssMb(pid_);
    // Adds up, since one kind can have several processes: two web processes of 60 and 40 MB give
    // 100.
    for (pid_t child : Descendants(pid_)) run.pss_mb[ProcessKind(child, pid_)] += PssMb(child);
  }

  void End(Run& run) {
    // Listed before the signal: once the parent has ended, its children get another parent and
    // could not be found from pid_.
    std::vector<pid_t> children = Descendants(pid_);
    std::map<pid_t, std::string> names;
    for (pid_t child : children) names[child] = Command(child);
    kill(pid_, SIGTERM);
    int status = 0;
    double deadline = NowMs() + kExitLimitMs;
    bool ended = false;
    while (NowMs() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended = true;
        break;
      }
      Pump(run, 20);
    }
    while (err_open_ && Pump(run, 100)) {
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      run.exit_note = "did not end within 5 s of SIGTERM";
      return;
    }
    usleep(500'000);  // the web view's processes notice their parent is gone
    int left = 0;
    for (pid_t child : children) {
      // The name must still match, because a freed pid can be given to an unrelated process.
      if (Running(child) && Command(child) == names[child]) {
        ++left;
        kill(child, SIGKILL);
      }
    }
    bool critical = stderr_text_.find("CRITICAL") != std::string::npos;
    bool zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.clean_exit = zero && !critical && left == 0;
    // A later note replaces an earlier one: exit status 1 with two processes left reads "2
    // processes left behind".
    if (!zero) run.exit_note = "exit status not 0";
    if (critical) run.exit_note = "a CRITICAL warning on standard error";
    if (left > 0) run.exit_note = fmt::format("{} processes left behind", left);
  }

  std::string binary_;
  Display* display_;
  pid_t pid_ = 0;
  int err_fd_ = -1;
  bool err_open_ = true;
  double start_ms_ = 0;
  std::string stderr_text_;
  std::size_t parsed_ = 0;
};

struct Spread {
  double median = 0, min = 0, max = 0;
};

// With an even count the median is the mean of the middle two: 10, 20, 30, 50 give 25. No values
// give all zeros.
Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return {};
  std::size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pellory_bench_native_start PELLORY_BINARY [RUNS]\n";
    return 2;
  }
  std::string binary = std::filesystem::absolute(argv[1]).string();
  // Text that is not a number reads as 0 and is raised to one run.
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::cerr << "no X display (run under xvfb-run)\n";
    return 1;
  }

  std::vector<double> viewable;
  std::map<std::string, std::vector<double>> stages;
  std::map<std::string, std::vector<double>> pss;
  std::vector<double> pss_total;
  int clean = 0;
  std::set<std::string> notes;
  for (int i = 0; i < runs; ++i) {
    Run run = StartRun(binary, display.get()).Go();
    // One run without a window stops the whole benchmark, so the medians cover all the runs asked
    // for.
    if (!run.viewable_ms) {
      std::cerr << "run " << i + 1 << ": the window never became viewable\n";
      return 1;
    }
    viewable.push_back(*run.viewable_ms);
    for (const auto& [stage, ms] : run.stages) stages[stage].push_back(ms);
    double total = 0;
    for (const auto& [kind, mb] : run.pss_mb) {
      pss[kind].push_back(mb);
      total += mb;
    }
    pss_total.push_back(total);
    if (run.clean_exit) ++clean;
    if (!run.exit_note.empty()) notes.insert(run.exit_note);
  }

  Spread shown = SpreadOf(viewable);
  std::cout << fmt::format(
      "window viewable after process start: median {:.0f} ms (min {:.0f}, max {:.0f}; {} cold "
      "starts)\n",
      shown.median, shown.min, shown.max, runs);
  std::vector<std::pair<double, std::string>> ordered;
  // Pairs with the median first, so sorting puts the stages in the order they are reached.
  for (const auto& [stage, values] : stages) ordered.emplace_back(SpreadOf(values).median, stage);
  std::sort(ordered.begin(), ordered.end());
  for (const auto& [median, stage] : ordered) {
    std::cout << fmt::format("stage \"{}\": median {:.0f} ms after process start\n", stage, median);
  }
  std::string parts;
  for (const auto& [kind, values] : pss) {
    // Each kind has a median of its own, over the runs in which it appeared, so the parts need not
    // add up to the printed total.
    parts +=
        fmt::format("{}{} {:.0f} MB", parts.empty() ? "" : ", ", kind, SpreadOf(values).median);
  }
  std::cout << fmt::format("idle PSS 3 s after the window shows: {:.0f} MB ({})\n",
                           SpreadOf(pss_total).median, parts);
  std::string why;
  for (const auto& note : notes) why += (why.empty() ? "; " : ", ") + note;
  std::cout << fmt::format(
      "clean exits on SIGTERM (status 0, no CRITICAL, no process left): {}/{}{}\n", clean, runs,
      why);
  return 0;
}
