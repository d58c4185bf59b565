// Run as another user while an app starts: reads every process's arguments and environment
// (what /proc lets this user read) over and over, and prints each run of 64 hex digits it finds
// once, as "HEX in cmdline|environ of PID, below P1 P2 … 1" (its ancestors). Prints "watching"
// after its first full pass; runs until killed.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(fd);
  return text;
}

// The process's parent, from /proc/PID/stat (readable by everyone); empty when gone.
std::string ParentOf(const std::string& pid) {
  const std::string stat = ReadAll("/proc/" + pid + "/stat");
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 4 > stat.size()) return {};
  const std::size_t from = end + 4;  // ") S " then the parent's id
  return stat.substr(from, stat.find(' ', from) - from);
}

std::string Ancestors(std::string pid) {
  std::string chain;
  for (int depth = 0; depth < 64; ++depth) {
    pid = ParentOf(pid);
    if (pid.empty() || pid == "0") break;
    chain += " " + pid;
  }
  return chain;
}

void Report(const std::string& pid, const char* kind, const std::string& text,
            std::set<std::string>& seen) {
  std::size_t run = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : '\0';
    if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
      ++run;
      continue;
    }
    if (run >= 64) {
      std::string found = text.substr(i - run, run) + " in " + kind + " of " + pid;
      if (seen.insert(found).second) {
        std::printf("%s, below%s\n", found.c_str(), Ancestors(pid).c_str());
      }
    }
    run = 0;
  }
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::set<std::string> seen;
  for (bool first = true;; first = false) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 1;
    while (dirent* entry = ::readdir(proc)) {
      if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])) == 0) continue;
      const std::string pid = entry->d_name;
      Report(pid, "cmdline", ReadAll("/proc/" + pid + "/cmdline"), seen);
      Report(pid, "environ", ReadAll("/proc/" + pid + "/environ"), seen);
    }
    ::closedir(proc);
    if (first) std::printf("watching\n");
  }
}
