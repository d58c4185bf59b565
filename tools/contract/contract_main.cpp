// Build step: writes the page's bridge contract (frontend/src/bridge/generated/) from the
// backend's method registrations, record field lists and event list. No service runs: the
// tables are built with null services and only describe the methods.
//   pellory-contract <output dir>            write contract.ts and testContract.ts
//   pellory-contract --check <output dir>    exit 1 when a written file differs
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/bridge_events.h"
#include "app/services.h"
#include "contract_text.h"
#include "file_text.h"
#include "host/host_service.h"
#include "test_service.h"

namespace fs = std::filesystem;
using namespace pellory;

namespace {

std::string AppContract() {
  MethodTable table;
  RegisterServiceMethods(table, nullptr, nullptr, nullptr);
  RegisterHostService(table, nullptr);
  contract::TsTypes types;
  auto events = contract::DescribeEvents(types, kBridgeEvents);
  return contract::ContractText(table, "contractServices", types, events);
}

std::string TestContract() {
  MethodTable table;
  testing::RegisterTestService(table, nullptr);
  contract::TsTypes types;
  return contract::ContractText(table, "testContractServices", types, {});
}

}  // namespace

int main(int argc, char** argv) {
  bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::cerr << "usage: pellory-contract [--check] <output dir>\n";
    return 2;
  }
  fs::path dir = argv[argc - 1];
  const std::pair<const char*, std::string> files[] = {{"contract.ts", AppContract()},
                                                       {"testContract.ts", TestContract()}};
  int stale = 0;
  for (const auto& [name, text] : files) {
    fs::path path = dir / name;
    if (check) {
      if (testing::Slurp(path) != text) {
        std::cerr << path.string()
                  << " is out of date with the backend's declarations: run tools/gen-contract.sh\n";
        ++stale;
      }
      continue;
    }
    fs::create_directories(dir);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::cerr << "pellory-contract: could not write " << path.string() << "\n";
      return 1;
    }
  }
  return stale == 0 ? 0 : 1;
}
