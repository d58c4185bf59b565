// A process killed in the middle of SaveConnections leaves the previous list loadable, and the
// half-written store (file and rollback journal) holds no password in plain text.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::testing {
namespace {

using Durability = StoreTest;

std::vector<ConnectionConfig> List(const std::string& prefix, int count, std::size_t padding) {
  std::vector<ConnectionConfig> list;
  for (int i = 0; i < count; ++i) {
    ConnectionConfig c;
    c.id = fmt::format("{}{:06}", prefix, i);
    c.name = prefix + std::string(padding, 'n');
    c.host = "10.0.0.1";
    c.port = "3306";
    c.password = fmt::format("{}-secret-{:06}", prefix, i);
    c.sshPassword = fmt::format("{}-tunnel-{:06}", prefix, i);
    list.push_back(c);
  }
  return list;
}

TEST_F(Durability, KillDuringSaveKeepsThePreviousList) {
  const auto previous = List("old", 200, 64);
  ASSERT_TRUE(store().SaveConnections(previous).ok());
  store_.reset();
  const auto journal = dataDir() / "pellory.db-journal";

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Large enough that the save runs for a good while and spills pages to the file.
    auto store = Open();
    Status saved = store->SaveConnections(List("new", 40000, 512));
    ::_exit(saved.ok() ? 0 : 1);
  }

  // Kill it once its transaction is writing: the rollback journal exists from then on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(journal) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save finished before the kill; make the list larger";
  ASSERT_TRUE(std::filesystem::exists(journal)) << "no hot journal left behind";

  // Neither list's passwords are in the file or the journal, half-written as they are.
  const std::string bytes = ReadBytes(dbFile()) + ReadBytes(journal);
  for (const auto& list : {previous, List("new", 40000, 0)}) {
    for (std::size_t i = 0; i < list.size(); i += 97) {
      EXPECT_FALSE(Contains(bytes, list[i].password)) << list[i].password;
      EXPECT_FALSE(Contains(bytes, list[i].sshPassword)) << list[i].sshPassword;
    }
  }
  EXPECT_FALSE(Contains(bytes, "-secret-"));
  EXPECT_FALSE(Contains(bytes, "-tunnel-"));

  auto loaded = store().LoadConnections();
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(*loaded, previous);
  // And the store takes new writes again.
  ASSERT_TRUE(store().SaveConnections({previous.front()}).ok());
  EXPECT_EQ(store().LoadConnections()->size(), 1u);
}

TEST_F(Durability, KeyFileLivesOutsideTheDataDirectory) {
  ConnectionConfig c;
  c.id = "1";
  c.password = "correct horse battery staple";
  c.sshPassword = "tr0ub4dor&3";
  ASSERT_TRUE(store().SaveConnections({c}).ok());
  const auto keyFile = keyDir() / storage::kPasswordKeyFileName;
  ASSERT_TRUE(std::filesystem::exists(keyFile));
  EXPECT_EQ(std::filesystem::status(keyFile).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
    const std::string bytes = ReadBytes(entry.path());
    EXPECT_FALSE(Contains(bytes, c.password)) << entry.path();
    EXPECT_FALSE(Contains(bytes, c.sshPassword)) << entry.path();
    EXPECT_NE(entry.path().filename(), storage::kPasswordKeyFileName);
  }
}

}  // namespace
}  // namespace pellory::testing
