/*
 * Checks how the program tells whether a D-Bus session bus is there, and what it does to its own
 * environment and its children's when there is none. Each test builds a BusEnv so that both
 * variables have known values, then calls SessionBusConfigured and PreventSessionBusAutolaunch,
 * and reads the result from getenv or from LaunchEnvironment. The environment belongs to the whole
 * process, so the tests rely on BusEnv to put the old values back as it leaves scope.
 */
#include "util/session_bus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace pellory {
namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kRuntime = "XDG_RUNTIME_DIR";

// Sets the two variables the bus check reads for one test and restores them after.
class BusEnv {
 public:
  BusEnv(const char* address, const char* runtime) {
    for (const char* name : {kAddress, kRuntime}) {
      const char* old = std::getenv(name);
      // The value is copied before Put runs, because setenv and unsetenv may invalidate the
      // pointer getenv returned. nullopt records "not set", which differs from set but empty when
      // restoring.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    Put(kAddress, address);
    Put(kRuntime, runtime);
  }
  ~BusEnv() {
    for (const auto& [name, value] : saved_) Put(name.c_str(), value ? value->c_str() : nullptr);
  }
  BusEnv(const BusEnv&) = delete;
  BusEnv& operator=(const BusEnv&) = delete;

 private:
  static void Put(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::vector<std::string> LaunchEntries() {
  std::vector<std::string> entries;
  // The array ends in a null pointer, as the exec functions require; the loop skips it, since a
  // std::string cannot be built from null.
  std::vector<char*> env = LaunchEnvironment();
  EXPECT_EQ(env.back(), nullptr);
  for (char* entry : env) {
    if (entry) entries.emplace_back(entry);
  }
  return entries;
}

bool HasEntry(const std::vector<std::string>& entries, const std::string& entry) {
  for (const auto& e : entries) {
    if (e == entry) return true;
  }
  return false;
}

TEST(SessionBus, WithoutABusGLibIsGivenAnAddressThatFailsAndChildrenDoNotSeeIt) {
  testing::TempDir runtime;  // no "bus" socket in it
  BusEnv env(nullptr, runtime.path().c_str());
  EXPECT_FALSE(SessionBusConfigured());

  PreventSessionBusAutolaunch();
  ASSERT_NE(std::getenv(kAddress), nullptr);
  EXPECT_STREQ(std::getenv(kAddress), "disabled:");
  EXPECT_FALSE(SessionBusConfigured()) << "our own address is not a bus";

  auto entries = LaunchEntries();
  for (const auto& entry : entries) EXPECT_FALSE(entry.starts_with("DBUS_SESSION_BUS_ADDRESS="));
  EXPECT_TRUE(HasEntry(entries, std::string("XDG_RUNTIME_DIR=") + runtime.path().string()));
}

TEST(SessionBus, AConfiguredAddressIsLeftAloneAndPassedOn) {
  const std::string address = "unix:path=/run/user/1000/bus";
  BusEnv env(address.c_str(), nullptr);
  EXPECT_TRUE(SessionBusConfigured());

  PreventSessionBusAutolaunch();
  EXPECT_EQ(std::string(std::getenv(kAddress)), address);
  EXPECT_TRUE(HasEntry(LaunchEntries(), "DBUS_SESSION_BUS_ADDRESS=" + address));
}

TEST(SessionBus, TheRuntimeFolderSocketCountsAsABus) {
  testing::TempDir runtime;
  std::string path = (runtime.path() / "bus").string();
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // One byte is held back so that the zeroed struct keeps sun_path terminated.
  std::strncpy(where.sun_path, path.c_str(), sizeof(where.sun_path) - 1);
  // Binding creates the socket file. Nothing listens on it, so the check must go by the file and
  // not by a connection.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);

  BusEnv env(nullptr, runtime.path().c_str());
  EXPECT_TRUE(SessionBusConfigured());
  PreventSessionBusAutolaunch();
  EXPECT_EQ(std::getenv(kAddress), nullptr) << "GLib finds the socket by itself";
  ::close(fd);
}

}  // namespace
}  // namespace pellory
