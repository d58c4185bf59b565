// pellory-seed-demo HOST PORT USER PASSWORD DATABASE
// Saves a connection named "Demo" to the sample server in the store of the resolved data
// directory (PELLORY_DATA_DIR honoured), unless one of that name exists. Used by ./run --demo.

#include <cstdio>
#include <string>
#include <vector>

#include "service/storage/storage_service.h"

int main(int argc, char** argv) {
  using pellory::ConnectionConfig;
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD DATABASE\n", argv[0]);
    return 2;
  }
  pellory::StorageService store;
  if (!store.HasDatabase()) {
    std::fprintf(stderr, "Demo connection not saved: the store could not be opened\n");
    return 1;
  }
  auto connections = store.LoadConnections();
  if (!connections) {
    std::fprintf(stderr, "Demo connection not saved: %s\n", connections.error().message.c_str());
    return 1;
  }
  for (const auto& existing : *connections) {
    if (existing.name == "Demo") {
      std::printf("Demo connection already saved (id %s); nothing changed\n", existing.id.c_str());
      return 0;
    }
  }

  // Ids are creation times in milliseconds, as the connection dialog makes them.
  std::int64_t id = pellory::StorageService::SystemClock();
  auto taken = [&](const std::string& text) {
    for (const auto& existing : *connections) {
      if (existing.id == text) return true;
    }
    return false;
  };
  while (taken(std::to_string(id))) ++id;

  ConnectionConfig demo;
  demo.id = std::to_string(id);
  demo.name = "Demo";
  demo.host = argv[1];
  demo.port = argv[2];
  demo.user = argv[3];
  demo.password = argv[4];
  demo.dbname = argv[5];
  demo.color = "#5ea9c6";
  demo.sshPort = "22";
  connections->push_back(demo);
  if (auto saved = store.SaveConnections(*connections); !saved) {
    std::fprintf(stderr, "Demo connection not saved: %s\n", saved.error().message.c_str());
    return 1;
  }
  std::printf("Saved the Demo connection (id %s) to %s@%s:%s\n", demo.id.c_str(), demo.user.c_str(),
              demo.host.c_str(), demo.port.c_str());
  return 0;
}
