/*
 * Decides whether a D-Bus session bus is configured and, if not, puts a marker address into this
 * process's environment, which LaunchEnvironment leaves out for the programs it is used to start.
 */
#include "util/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace pellory {
namespace {

// GLib knows no "disabled" transport, so connecting fails at once without autolaunching.
constexpr const char* kNoBusAddress = "disabled:";
// Must stay the variable name, "=" and kNoBusAddress joined, since LaunchEnvironment compares
// whole entries.
constexpr const char* kNoBusEntry = "DBUS_SESSION_BUS_ADDRESS=disabled:";

bool IsNoBusAddress(const char* address) {
  return address != nullptr && std::strcmp(address, kNoBusAddress) == 0;
}

}  // namespace

bool SessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A set address decides alone, without the socket check. The marker counts as no bus, so the
  // answer stays the same after PreventSessionBusAutolaunch.
  if (address && *address) return !IsNoBusAddress(address);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void PreventSessionBusAutolaunch() {
  if (!SessionBusConfigured()) ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
}

// The pointers refer to the strings of environ itself, so use the list before the environment
// changes.
std::vector<char*> LaunchEnvironment() {
  std::vector<char*> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strcmp(*entry, kNoBusEntry) != 0) entries.push_back(*entry);
  }
  entries.push_back(nullptr);
  return entries;
}

}  // namespace pellory
