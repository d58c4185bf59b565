// Parallel calls through the bridge dispatch, each on a task of its own, against one store.

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/bridge_session.h"
#include "service/storage/storage_service_bindings.h"
#include "store_fixture.h"

namespace pellory::testing {
namespace {

// Sends calls to a StorageService through a BridgeSession and matches each reply to its call by
// id. Call returns the id without waiting for the reply; the session's callback files the reply
// under that id, where Wait picks it up. Two threads may share one Bridge: the counter is atomic
// and the reply map is touched only under the mutex.
class Bridge {
 public:
  explicit Bridge(StorageService& storage) {
    RegisterStorageService(table_, &storage);
    session_ = std::make_shared<BridgeSession>(table_, tasks_, [this](std::string text) {
      std::lock_guard lock(mutex_);
      Json reply = Json::parse(text);
      // The id is copied out first, because the move below takes the contents of reply.
      std::string id = reply["id"].get<std::string>();
      replies_[id] = std::move(reply);
      // Several threads can be waiting for different ids; waking just one could pick a thread
      // whose reply this is not and leave the right one asleep.
      arrived_.notify_all();
    });
  }
  std::string Call(std::string_view method, Json args) {
    std::string id = "call-" + std::to_string(next_++);
    session_->HandleCall(Json{{"type", "call"},
                              {"id", id},
                              {"method", Fnv1a32(QualifiedMethodName("StorageService", method))},
                              {"args", std::move(args)}});
    return id;
  }
  // Waits up to 60 seconds for one reply. The predicate is checked before sleeping, so a reply
  // that came before this call is found too. On a timeout the result is a null Json, which
  // contains neither "value" nor "error".
  Json Wait(const std::string& id) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return replies_.contains(id); });
    return replies_.contains(id) ? replies_[id] : Json();
  }
  Json CallAndWait(std::string_view method, Json args) {
    return Wait(Call(method, std::move(args)));
  }
  const MethodTable& table() const { return table_; }

 private:
  MethodTable table_;
  TaskGroup tasks_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, Json> replies_;
  std::atomic<int> next_{0};
  std::shared_ptr<BridgeSession> session_;
};

using Concurrency = StoreTest;

// The lookups find missing methods and wrong counts, while the size check finds a bound method
// that this list lacks. A method added to the service must therefore be added here too.
TEST_F(Concurrency, EveryMethodIsBoundWithItsArgumentCount) {
  Bridge bridge(store());
  const std::map<std::string, std::size_t> expected = {
      {"GetStoreStatus", 0},
      {"ResetDamagedStore", 0},
      {"LoadConnections", 0},
      {"SaveConnections", 1},
      {"SaveHistoryEntry", 1},
      {"LoadHistoryEntries", 3},
      {"LoadRecentDatabases", 1},
      {"LoadSavedSqlLibrary", 1},
      {"ReplaceSavedSqlLibrary", 2},
      {"SaveSavedSqlFile", 1},
      {"SaveSavedSqlFolder", 1},
      {"DeleteSavedSqlFile", 1},
      {"LoadWhereFilterHistory", 1},
      {"RememberWhereFilterHistory", 4},
      {"ForgetWhereFilterHistory", 4},
      {"SaveData", 2},
      {"SaveJSON", 2},
      {"LoadJSON", 1},
      {"LoadData", 2},
      {"SaveProjectData", 3},
      {"SaveWorkspace", 1},
      {"LoadWorkspace", 1},
      {"LoadProjectData", 3},
  };
  EXPECT_EQ(bridge.table().all().size(), expected.size());
  for (const auto& [name, count] : expected) {
    const BoundMethod* method =
        bridge.table().Find(Fnv1a32(QualifiedMethodName("StorageService", name)));
    ASSERT_NE(method, nullptr) << name;
    EXPECT_EQ(method->arg_count, count) << name;
    EXPECT_FALSE(method->cancellable) << name;
  }
}

TEST_F(Concurrency, CallsRoundTripThroughTheBridge) {
  Bridge bridge(store());
  EXPECT_EQ(bridge.CallAndWait("LoadJSON", {"never"})["value"], "[]");
  EXPECT_EQ(bridge.CallAndWait("SaveData", {"k", {{"a", 1}}})["value"], nullptr);
  EXPECT_EQ(bridge.CallAndWait("LoadData", {"k", nullptr})["value"], nullptr);
  EXPECT_EQ(bridge.CallAndWait("LoadConnections", Json::array())["value"], Json::array());
  EXPECT_EQ(bridge.CallAndWait("LoadSavedSqlLibrary", {"c"})["value"],
            (Json{{"folders", Json::array()}, {"files", Json::array()}}));
  // The braces build [{"id": "h", "query": "SELECT 1"}], one argument without a connection id. It
  // parses, so the refusal comes as a RuntimeError and not as the TypeError of a bad argument.
  Json failed = bridge.CallAndWait("SaveHistoryEntry", {{{"id", "h"}, {"query", "SELECT 1"}}});
  EXPECT_EQ(failed["error"]["kind"], "RuntimeError");
  EXPECT_EQ(failed["error"]["message"], "connection id is required");
  // Four brace levels give [[{"id": 5}]]: one argument, a list of one connection whose id is a
  // number.
  Json badArgument = bridge.CallAndWait("SaveConnections", {{{{"id", 5}}}});
  EXPECT_EQ(badArgument["error"]["kind"], "TypeError");
  EXPECT_EQ(badArgument["error"]["message"],
            "could not parse argument #0: key \"id\" must be a string, but is number");
}

// Issues 8 * 20 * 5 = 800 calls before waiting for the first reply, so saves and loads of the same
// connection can overlap.
TEST_F(Concurrency, ParallelSavesAndLoads) {
  Bridge bridge(store());
  constexpr int kConnections = 8;
  constexpr int kEntries = 20;
  std::vector<std::string> calls;
  for (int i = 0; i < kEntries; ++i) {
    for (int c = 0; c < kConnections; ++c) {
      std::string connection = "conn-" + std::to_string(c);
      calls.push_back(
          bridge.Call("SaveHistoryEntry", {{{"id", connection + "-" + std::to_string(i)},
                                            {"connectionId", connection},
                                            {"query", "SELECT " + std::to_string(i)},
                                            {"timestamp", i},
                                            {"status", "success"}}}));
      calls.push_back(bridge.Call("LoadHistoryEntries", {connection, 100, 0}));
      calls.push_back(bridge.Call("SaveJSON", {connection, std::to_string(i)}));
      calls.push_back(bridge.Call("LoadJSON", {connection}));
      calls.push_back(bridge.Call("RememberWhereFilterHistory",
                                  {connection, "db", "t", "x = " + std::to_string(i)}));
    }
  }
  for (const auto& id : calls) {
    Json reply = bridge.Wait(id);
    // A failed call is also of type "result" and differs by its "error" key. A timed-out Wait
    // gives null, which has no such type, and ends the test here.
    ASSERT_EQ(reply["type"], "result") << id;
    // Remembers in one millisecond clash by design; everything else must succeed.
    if (reply.contains("error")) {
      EXPECT_TRUE(reply["error"]["message"].get<std::string>().starts_with(
          "insert where filter history entry: UNIQUE constraint failed"))
          << reply.dump();
    }
  }
  // Every reply is in by now. Each connection must hold all 20 history entries, but any of its
  // SaveJSON calls may have run last, so the text only has to be non-empty.
  for (int c = 0; c < kConnections; ++c) {
    std::string connection = "conn-" + std::to_string(c);
    auto entries = store().LoadHistoryEntries(connection, 0, 0);
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->size(), std::size_t{kEntries}) << connection;
    auto text = store().LoadJSON(connection);
    ASSERT_TRUE(text.ok());
    EXPECT_FALSE(text->empty());
  }
}

// The prefix is in each id, name and password, so rows of two lists can be told apart. Padding
// keeps ids in order as text, a0009 before a0010.
std::vector<ConnectionConfig> List(const std::string& prefix, int count) {
  std::vector<ConnectionConfig> list;
  for (int i = 0; i < count; ++i) {
    ConnectionConfig c;
    c.id = fmt::format("{}{:04}", prefix, i);
    c.name = prefix + " connection";
    c.password = prefix + "-password-" + std::to_string(i);
    c.port = "3306";
    list.push_back(c);
  }
  return list;
}

TEST_F(Concurrency, LoadBesideSaveSeesAWholeList) {
  Bridge bridge(store());
  const Json first = List("a", 40);
  const Json second = List("b", 75);
  ASSERT_TRUE(store().SaveConnections(List("a", 40)).ok());
  std::atomic<bool> saving{true};
  std::thread saver([&] {
    for (int round = 0; round < 30; ++round) {
      // The store starts with the first list, so round 0 writes the second and every round swaps
      // the whole list; round 29 leaves the first.
      Json reply = bridge.CallAndWait("SaveConnections", {round % 2 ? first : second});
      EXPECT_FALSE(reply.contains("error")) << reply.dump();
    }
    saving = false;
  });
  int loads = 0;
  int seenSecond = 0;
  // Loads go on for as long as the saver runs, and number at least 30 even when it ends early.
  while (saving || loads < 30) {
    Json reply = bridge.CallAndWait("LoadConnections", Json::array());
    ASSERT_TRUE(reply.contains("value")) << reply.dump();
    const Json& list = reply["value"];
    EXPECT_TRUE(list == first || list == second) << "a mixed list of " << list.size();
    if (list == second) ++seenSecond;
    ++loads;
  }
  saver.join();
  // Recorded and not asserted, since how often a load meets the second list depends on timing.
  RecordProperty("loads", loads);
  RecordProperty("loads of the second list", seenSecond);
}

}  // namespace
}  // namespace pellory::testing
