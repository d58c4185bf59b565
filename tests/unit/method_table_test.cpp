/*
 * Checks the method table and the session that dispatches page calls through it. A test service is
 * registered in the table, the session takes call and cancel messages as JSON, and its send
 * callback stores each parsed reply under a mutex. The tests then wait on a condition variable for
 * replies with a given id, so it does not matter which thread sends them.
 */
#include "bridge/method_table.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "bridge/bridge_session.h"
#include "test_service.h"

namespace pellory {
namespace {

using testing::TestService;

// Drives a BridgeSession directly and collects what it sends back.
class Dispatch {
 public:
  // The send callback keeps a plain pointer to this object, so a Dispatch must not be moved or go
  // away while calls are running.
  Dispatch() {
    testing::RegisterTestService(table_, &service_);
    session_ = std::make_shared<BridgeSession>(table_, tasks_, [this](std::string text) {
      std::lock_guard lock(mutex_);
      replies_.push_back(Json::parse(text));
      arrived_.notify_all();
    });
  }

  void Call(const std::string& id, const Json& method, const Json& args) {
    session_->HandleCall(Json{{"type", "call"}, {"id", id}, {"method", method}, {"args", args}});
  }
  // Static, so that case tables can compute ids before a Dispatch exists.
  static std::uint32_t Id(const char* method) {
    return Fnv1a32(QualifiedMethodName("TestService", method));
  }
  // Waits until `count` replies with this id arrived; gives those that did.
  std::vector<Json> WaitForAll(const Json& id, std::size_t count) {
    std::unique_lock lock(mutex_);
    std::vector<Json> found;
    // The predicate runs with the mutex held and rebuilds the list on each wake-up; without the
    // clear, earlier matches would be counted twice. After ten seconds the wait gives up and the
    // list may hold fewer than `count`.
    arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
      found.clear();
      for (const auto& reply : replies_) {
        if (reply["id"] == id) found.push_back(reply);
      }
      return found.size() >= count;
    });
    return found;
  }
  // Gives a null value when nothing arrived in time.
  Json WaitFor(const Json& id) {
    auto found = WaitForAll(id, 1);
    return found.empty() ? Json() : found.front();
  }
  BridgeSession& session() { return *session_; }

 private:
  MethodTable table_;
  TestService service_;
  TaskGroup tasks_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Json> replies_;
  // Declared last, so this reference to the session is dropped before the members above are
  // destroyed.
  std::shared_ptr<BridgeSession> session_;
};

TEST(MethodTable, DeducesArgumentCountsWithoutContext) {
  MethodTable table;
  TestService service;
  testing::RegisterTestService(table, &service);
  // The result of Find is used unchecked, so the name has to be a registered one.
  auto count = [&](const char* name) { return table.Find(Dispatch::Id(name))->arg_count; };
  EXPECT_EQ(count("Echo"), 1u);
  EXPECT_EQ(count("Sleep"), 1u);  // the call context is not an argument
  EXPECT_EQ(count("Add"), 2u);
  EXPECT_EQ(count("Panic"), 0u);
  EXPECT_TRUE(table.Find(Dispatch::Id("Sleep"))->cancellable);
  EXPECT_FALSE(table.Find(Dispatch::Id("Add"))->cancellable);
}

TEST(BridgeDispatch, Outcomes) {
  struct Case {
    const char* name;
    Json method;
    Json args;
    Json value;           // expected value when no error
    const char* kind;     // expected error kind, or nullptr
    std::string message;  // expected error message
  };
  const std::string echo = QualifiedMethodName("TestService", "Echo");
  const Case cases[] = {
      {"value", Dispatch::Id("Add"), {2, 40}, 42, nullptr, ""},
      {"json passes through",
       Dispatch::Id("Echo"),
       {{{"k", {1, "x"}}}},
       {{"k", {1, "x"}}},
       nullptr,
       ""},
      {"status error",
       Dispatch::Id("Fail"),
       {"boom: nothing works"},
       nullptr,
       "RuntimeError",
       "boom: nothing works"},
      {"status ok gives null", Dispatch::Id("Sleep"), {0}, true, nullptr, ""},
      {"unknown id", Fnv1a32("pellory/internal/service.TestService.Ech0"), Json::array(), nullptr,
       "TypeError",
       fmt::format("unknown bound method id {}",
                   Fnv1a32("pellory/internal/service.TestService.Ech0"))},
      {"too few arguments", Dispatch::Id("Echo"), Json::array(), nullptr, "TypeError",
       echo + " expects 1 arguments, got 0"},
      {"too many arguments",
       Dispatch::Id("Add"),
       {1, 2, 3},
       nullptr,
       "TypeError",
       QualifiedMethodName("TestService", "Add") + " expects 2 arguments, got 3"},
      {"wrong type",
       Dispatch::Id("Add"),
       {1, "two"},
       nullptr,
       "TypeError",
       "could not parse argument #1: type must be number, but is string"},
      {"panic", Dispatch::Id("Panic"), Json::array(), nullptr, "RuntimeError",
       QualifiedMethodName("TestService", "Panic") + ": panic: deliberate failure"},
  };
  // All cases share one session, so the later ones also show that a refused or failed call leaves
  // it usable.
  Dispatch dispatch;
  int n = 0;
  for (const auto& c : cases) {
    // A fresh id for each case keeps WaitFor from picking up the reply of an earlier one.
    std::string id = "call-" + std::to_string(n++);
    dispatch.Call(id, c.method, c.args);
    Json reply = dispatch.WaitFor(id);
    ASSERT_EQ(reply["type"], "result") << c.name;
    if (c.kind == nullptr) {
      // A successful reply has no error key at all, not one set to null.
      EXPECT_FALSE(reply.contains("error")) << c.name << ": " << reply.dump();
      EXPECT_EQ(reply["value"], c.value) << c.name;
    } else {
      EXPECT_EQ(reply["error"]["kind"], c.kind) << c.name;
      EXPECT_EQ(reply["error"]["message"], c.message) << c.name;
    }
  }
}

TEST(BridgeDispatch, CancelStopsTheCallAndAmbiguousIdIsRefused) {
  Dispatch dispatch;
  auto started = std::chrono::steady_clock::now();
  // A minute of sleep keeps the id in use while the second call with the same id arrives.
  dispatch.Call("long", Dispatch::Id("Sleep"), {60000});
  dispatch.Call("long", Dispatch::Id("Add"), {1, 1});
  // The refusal carries the shared id too, and it comes first because the sleep is still running.
  EXPECT_EQ(dispatch.WaitForAll("long", 1)[0]["error"]["message"], "ambiguous call id: long");

  dispatch.session().HandleCancel(Json{{"type", "cancel"}, {"id", "long"}});
  // The cancelled method returns normally: false, it did not sleep the full time.
  auto replies = dispatch.WaitForAll("long", 2);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[1]["value"], false);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  dispatch.Call("long", Dispatch::Id("Add"), {2, 2});  // the id is free again
  // The two earlier replies still match this id, so the new one is the third and last.
  EXPECT_EQ(dispatch.WaitForAll("long", 3).back()["value"], 4);
}

TEST(BridgeDispatch, CancelNeedsAnIdAndIgnoresUnknownOnes) {
  Dispatch dispatch;
  dispatch.session().HandleCancel(Json{{"type", "cancel"}});
  // The cancel message had no id to answer to, so its error comes back under a null id.
  Json reply = dispatch.WaitFor(nullptr);
  EXPECT_EQ(reply["error"]["message"], "missing argument 'call-id'");
  dispatch.session().HandleCancel(Json{{"type", "cancel"}, {"id", "never-seen"}});  // ignored
  // An ignored cancel sends nothing to wait for; a call that still works afterwards is the
  // evidence.
  dispatch.Call("after", Dispatch::Id("Add"), {1, 2});
  EXPECT_EQ(dispatch.WaitFor("after")["value"], 3);
}

}  // namespace
}  // namespace pellory
