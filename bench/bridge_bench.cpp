// Bridge figures of a real backend process: time from start to serving, idle memory, round-trip
// latency of an empty call and throughput of large arguments.
//   pellory_bench_bridge [PELLORY_TEST_HOST_BINARY]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bridge/method_table.h"
#include "bridge_client.h"
#include "temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using pellory::Json;
using pellory::QualifiedMethodName;
using pellory::testing::BridgeClient;
using pellory::testing::PageHeaders;

struct Backend {
  pid_t pid = 0;
  unsigned short port = 0;
  std::string token;
  double start_ms = 0;

  ~Backend() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

std::unique_ptr<Backend> StartBackend(const std::string& binary, const std::string& data_dir) {
  int out[2];
  if (pipe(out) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  setenv("PELLORY_DATA_DIR", data_dir.c_str(), 1);
  std::vector<std::string> args = {binary, "--browser", "--no-open-browser"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto backend = std::make_unique<Backend>();
  auto started = Clock::now();
  if (posix_spawn(&backend->pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return nullptr;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(out[0]);
  std::smatch match;
  if (!std::regex_match(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=(\w+))"))) return nullptr;
  backend->port = static_cast<unsigned short>(std::stoi(match[1]));
  backend->token = match[2];
  // Serving means answering the page, not only printing the address.
  if (pellory::testing::HttpGet(backend->port, "/", PageHeaders(backend->port, backend->token)).status != 200) {
    return nullptr;
  }
  backend->start_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  return backend;
}

long ResidentKib(pid_t pid) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return -1;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : PELLORY_TEST_HOST_BIN;
  pellory::testing::TempDir data;

  std::vector<double> starts;
  for (int i = 0; i < 5; ++i) {
    auto backend = StartBackend(binary, (data.path() / std::to_string(i)).string());
    if (!backend) {
      std::cerr << "the backend did not start\n";
      return 1;
    }
    starts.push_back(backend->start_ms);
  }
  auto backend = StartBackend(binary, (data.path() / "main").string());
  if (!backend) return 1;
  auto page = BridgeClient::Connect(backend->port, PageHeaders(backend->port, backend->token));
  if (!page.ok()) {
    std::cerr << page.error().message << "\n";
    return 1;
  }
  BridgeClient& client = **page;

  const std::string version = QualifiedMethodName("UpdateService", "GetAppVersion");
  for (int i = 0; i < 200; ++i) client.Call(version, Json::array(), "warm");
  std::vector<double> latencies;
  for (int i = 0; i < 5000; ++i) {
    auto t0 = Clock::now();
    client.Call(version, Json::array(), "empty");
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }

  auto throughput = [&](std::size_t bytes, int rounds) {
    std::string payload(bytes, 'x');
    const std::string length = QualifiedMethodName("TestService", "Length");
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) client.Call(length, {payload}, "big");
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return static_cast<double>(bytes) * rounds / seconds / (1 << 20);
  };
  double mib1 = throughput(1 << 20, 50);
  double mib64 = throughput(64 << 20, 3);

  std::this_thread::sleep_for(std::chrono::seconds(2));
  long idle_kib = ResidentKib(backend->pid);

  fmt::print("start to serving: median {:.1f} ms (min {:.1f}, max {:.1f})\n", Percentile(starts, 0.5),
             *std::min_element(starts.begin(), starts.end()), *std::max_element(starts.begin(), starts.end()));
  fmt::print("empty call round trip: p50 {:.0f} us, p99 {:.0f} us ({} calls)\n", Percentile(latencies, 0.5),
             Percentile(latencies, 0.99), latencies.size());
  fmt::print("1 MiB argument: {:.0f} MiB/s\n", mib1);
  fmt::print("64 MiB argument: {:.0f} MiB/s\n", mib64);
  fmt::print("idle resident memory after the calls: {} KiB\n", idle_kib);
  return 0;
}
