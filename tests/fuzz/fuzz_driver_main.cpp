// Runs a libFuzzer target without libFuzzer: every seed file, then pseudo-random mutations of the
// seeds (fixed seed, so a failure repeats), bounded by a count and a time.
//   usage: <target> [--runs=N] [--seconds=S] [--seed=K] PATH...   (PATH: seed file or folder)
// A failing input is written to "fuzz-failure.bin" in the working directory.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Feeds inputs to whichever fuzz target is linked in, through the one function declared here. The
// seeds are loaded once and run unchanged; Mutate then derives further inputs from the same list
// until the count or the deadline ends the loop. Run publishes the current input through a global
// pointer, from which the signal handler saves it when the target aborts or crashes. The target's
// return value is ignored, so reaching the end of main means that no input brought the process
// down.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Applies to mutated inputs alone: a longer seed runs whole, and its mutations are cut to their
// first 4096 bytes.
constexpr std::size_t kMaxInput = 4096;

// SQL pieces the guard and the splitter react to.
constexpr std::string_view kTokens[] = {"'",
                                        "\"",
                                        "`",
                                        "\\",
                                        ";",
                                        "--",
                                        "-- ",
                                        "#",
                                        "/*",
                                        "*/",
                                        "/*!",
                                        "/*M!",
                                        "\n",
                                        " ",
                                        "\t",
                                        "\r",
                                        std::string_view("\0", 1),
                                        "\xC2\xA0",
                                        "\xE3\x80\x80",
                                        "\xC4\xB1",
                                        "\xC4\xB0",
                                        "\xE2\x84\xAA",
                                        "\xC5\xBF",
                                        "\xE2\x80",
                                        "SELECT ",
                                        "SHOW ",
                                        "CREATE",
                                        "INTO ",
                                        "OUTFILE",
                                        "DUMPFILE",
                                        "DESC",
                                        "DESCRIBE",
                                        "WITH ",
                                        "FROM",
                                        "drop",
                                        "update",
                                        "replace",
                                        "_",
                                        "(",
                                        "1",
                                        "''"};

// Borrowed, not owned, and null between runs. The string it points to must outlive the call in
// Run.
const std::string* g_current = nullptr;

// Runs in the middle of a crash, when the heap or a stream may be in a broken state, so it uses
// plain system calls and allocates nothing.
void DumpCurrentInput(int sig) {
  if (g_current != nullptr) {
    int fd = ::open("fuzz-failure.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ssize_t ignored = ::write(fd, g_current->data(), g_current->size());
      (void)ignored;
      ::close(fd);
    }
  }
  // With the default action restored, the raised signal ends the process, so the caller sees a
  // death by signal and not a normal exit. The signal is blocked while its handler runs and takes
  // effect on return.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The pointer is set just for the duration of the call, so a crash elsewhere, such as in Mutate,
// does not save an input that had no part in it.
void Run(const std::string& input) {
  g_current = &input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  g_current = nullptr;
}

// Takes the regular files directly inside a folder, without descending, and keeps the order of the
// arguments. Mutate picks seeds by index, so a run repeats only with the same paths and the same
// files.
std::vector<std::string> LoadSeeds(const std::vector<std::string>& paths) {
  std::vector<std::string> seeds;
  auto load = [&](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators copy raw bytes, white space and NUL included. A file that cannot be
    // opened adds an empty seed.
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& path : paths) {
    if (fs::is_directory(path)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());  // directory order is not stable
      for (const auto& file : files) load(file);
    } else if (fs::is_regular_file(path)) {
      load(path);
    } else {
      std::fprintf(stderr, "no seed at %s\n", path.c_str());
    }
  }
  // Mutate needs at least one seed to index. An empty one is enough, because inserted tokens can
  // grow it.
  if (seeds.empty()) seeds.emplace_back();
  return seeds;
}

std::string Mutate(const std::vector<std::string>& seeds, std::mt19937_64& rng) {
  // Gives 0 to n - 1, and 0 for n == 0, where the remainder would divide by zero. Insert and cut
  // positions pass size() + 1 so that the end counts too: a text of 3 bytes has 4 places.
  auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  std::string s = seeds[below(seeds.size())];
  int steps = 1 + static_cast<int>(below(4));
  for (int k = 0; k < steps; ++k) {
    switch (below(5)) {
      case 0:
        if (!s.empty()) s[below(s.size())] = static_cast<char>(rng());
        break;
      case 1: {
        std::string_view token = kTokens[below(std::size(kTokens))];
        s.insert(below(s.size() + 1), token.data(), token.size());
        break;
      }
      case 2:
        if (!s.empty()) {
          std::size_t at = below(s.size());
          // Erases 1 to 16 bytes without passing the end: with 10 bytes and at == 7, min(16, 3) is
          // 3, so 1 to 3 bytes go.
          s.erase(at, 1 + below(std::min<std::size_t>(16, s.size() - at)));
        }
        break;
      case 3:
        if (!s.empty()) {
          std::size_t at = below(s.size());
          std::string piece = s.substr(at, 1 + below(32));
          s.insert(below(s.size() + 1), piece);
        }
        break;
      default: {
        const std::string& other = seeds[below(seeds.size())];
        // Joins a prefix of s to a tail of a seed, possibly the one s came from. Both parts may be
        // empty, which is why the other edits test for an empty s.
        s = s.substr(0, below(s.size() + 1)) + other.substr(below(other.size() + 1));
        break;
      }
    }
  }
  if (s.size() > kMaxInput) s.resize(kMaxInput);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 10000;
  double seconds = 10;
  std::uint64_t seed = 20240601;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--runs=")) {
      // The offset is the length of the option's prefix. argv is used instead of the view because
      // strtol needs a terminated string. Text that is not a number gives 0, so "--runs=x" runs
      // the seeds alone.
      runs = std::strtol(argv[i] + 7, nullptr, 10);
    } else if (arg.starts_with("--seconds=")) {
      seconds = std::strtod(argv[i] + 10, nullptr);
    } else if (arg.starts_with("--seed=")) {
      seed = std::strtoull(argv[i] + 7, nullptr, 10);
    } else {
      paths.emplace_back(arg);
    }
  }
  // Installed before the first Run, so a failing seed is saved as well. An exception that escapes
  // the target ends in std::terminate, which aborts and arrives here too.
  std::signal(SIGABRT, DumpCurrentInput);
  std::signal(SIGSEGV, DumpCurrentInput);

  std::vector<std::string> seeds = LoadSeeds(paths);
  for (const auto& input : seeds) Run(input);

  std::mt19937_64 rng(seed);
  // Computed after the seeds have run, so they do not use up the time. It is compared between
  // runs, and a single long run is not interrupted.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long done = 0;
  while (done < runs && std::chrono::steady_clock::now() < deadline) {
    // The temporary string lives until the end of this statement, which keeps g_current valid for
    // the whole call.
    Run(Mutate(seeds, rng));
    ++done;
  }
  std::printf("%zu seeds and %ld mutations passed\n", seeds.size(), done);
  return 0;
}
