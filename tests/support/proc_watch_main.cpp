// Run as another user while an app starts: reads every process's arguments and environment
// (what /proc lets this user read) over and over, and prints each run of 64 hex digits it finds
// as "PID cmdline|environ HEX" once. Prints "watching" after its first full pass; runs until
// killed.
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
      std::string line = pid + " " + kind + " " + text.substr(i - run, run);
      if (seen.insert(line).second) std::printf("%s\n", line.c_str());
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
