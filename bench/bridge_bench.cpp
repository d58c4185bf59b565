// Bridge figures of a real backend process: time from start to serving, idle memory, round-trip
// latency of an empty call and throughput of large arguments.
//   pellory_bench_bridge [PELLORY_TEST_HOST_BINARY]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "backend_process.h"
#include "bridge/method_table.h"
#include "bridge_client.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using pellory::Json;
using pellory::QualifiedMethodName;
using pellory::testing::BackendProcess;
using pellory::testing::BridgeClient;
using pellory::testing::PageHeaders;

// Starts the backend binary six times in turn, each on its own data directory: the first five
// starts are only timed, and the sixth process serves the calls. On that one, a single bridge
// client makes untimed warm-up calls, then times small calls one by one, then pushes 1 MiB and 64
// MiB arguments through. The memory reading comes last, after a pause, so it shows what the
// process still holds once the load is over.
struct Started {
  std::unique_ptr<BackendProcess> process;
  double start_ms = 0;
};

// Serving means answering the page, not only printing the address.
std::optional<Started> StartBackend(const std::string& binary, const std::string& data_dir) {
  auto began = Clock::now();
  auto process = BackendProcess::Start(binary, data_dir);
  if (!process) return std::nullopt;
  auto& p = *process;
  if (pellory::testing::HttpGet(p->port(), "/", PageHeaders(p->port(), p->token())).status != 200) {
    return std::nullopt;
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  return Started{std::move(p), ms};
}

// Walks the status file line by line, taking the first word of each as the key. Returns -1 when
// there is no VmRSS line, as when the process has already gone.
long ResidentKib(pid_t pid) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    // Drops the rest of the line, so that the next word read is a key again and not a value.
    status.ignore(1 << 20, '\n');
  }
  return -1;
}

// Takes the value at the truncated rank, without interpolating: for the five starts 0.5 * 4 gives
// index 2, the third smallest, and for 5000 latencies 0.99 * 4999 gives index 4949. Needs at least
// one value. The vector is a copy, so the caller's order stays as measured.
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
    // A directory of its own keeps each start from finding what an earlier one wrote.
    auto backend = StartBackend(binary, (data.path() / std::to_string(i)).string());
    if (!backend) {
      std::cerr << "the backend did not start\n";
      return 1;
    }
    starts.push_back(backend->start_ms);
  }
  auto started = StartBackend(binary, (data.path() / "main").string());
  if (!started) return 1;
  BackendProcess& backend = *started->process;
  auto page = BridgeClient::Connect(backend.port(), PageHeaders(backend.port(), backend.token()));
  if (!page.ok()) {
    std::cerr << page.error().message << "\n";
    return 1;
  }
  BridgeClient& client = **page;

  const std::string version = QualifiedMethodName("UpdateService", "GetAppVersion");
  // Untimed, so that first-call costs stay out of the percentiles.
  for (int i = 0; i < 200; ++i) client.Call(version, Json::array(), "warm");
  std::vector<double> latencies;
  for (int i = 0; i < 5000; ++i) {
    auto t0 = Clock::now();
    client.Call(version, Json::array(), "empty");
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }

  // As the page does: the text is already in memory, and each call serialises its message once.
  auto throughput = [&](std::size_t bytes, int rounds) {
    const Json message = {
        {"type", "call"},
        {"id", "big"},
        {"method", pellory::Fnv1a32(QualifiedMethodName("TestService", "Length"))},
        {"args", {std::string(bytes, 'x')}}};
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      client.SendText(pellory::DumpByteJson(message));
      // The reply carries the length and not the text, so nearly all the bytes travel towards the
      // backend. A reply without a value reads as 0 and ends the run, since a lost argument would
      // otherwise pass for a fast one.
      if (client.ResultFor("big").value("value", std::size_t{0}) != bytes) {
        std::cerr << "the large call was not answered with its length\n";
        std::exit(1);
      }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Counts argument bytes alone, in MiB: 50 rounds of 1 MiB in 0.1 s give 500 MiB/s.
    return static_cast<double>(bytes) * rounds / seconds / (1 << 20);
  };
  double mib1 = throughput(1 << 20, 50);
  double mib64 = throughput(64 << 20, 5);

  std::this_thread::sleep_for(std::chrono::seconds(2));
  long idle_kib = ResidentKib(backend.pid());

  fmt::print("start to serving: median {:.1f} ms (min {:.1f}, max {:.1f})\n",
             Percentile(starts, 0.5), *std::min_element(starts.begin(), starts.end()),
             *std::max_element(starts.begin(), starts.end()));
  fmt::print("empty call round trip: p50 {:.0f} us, p99 {:.0f} us ({} calls)\n",
             Percentile(latencies, 0.5), Percentile(latencies, 0.99), latencies.size());
  fmt::print("1 MiB argument: {:.0f} MiB/s\n", mib1);
  fmt::print("64 MiB argument: {:.0f} MiB/s\n", mib64);
  fmt::print("idle resident memory after the calls: {} KiB\n", idle_kib);
  return 0;
}
