// Any bytes as a page message, with no network in between. The router never throws; it answers
// every message exactly once except a well-formed cancel (which has no answer); every answer is a
// JSON object the page can read, and carries the message's id when it has a usable one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge_session.h"
#include "bridge/method_table.h"
#include "bridge/task_group.h"
#include "host/message_router.h"

namespace {

using namespace pellory;

void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "bridge message invariant broken: %s\ninput: %.*s\n", what,
               static_cast<int>(input.size()), input.data());
  std::abort();
}

// Methods of every shape the decoder knows, registered under the test service's name so the
// seeds can use the ids the bridge tests use.
struct Methods {
  Json Echo(Json value) { return value; }
  int Add(int a, int b) { return a + b; }
  std::size_t Length(std::string text) { return text.size(); }
  Status Fail(std::string message) { return Error{std::move(message)}; }
  int Panic() { throw std::runtime_error("deliberate failure"); }
  bool Sleep(const CallContext& ctx, int) { return !ctx.cancelled(); }
};

const MethodTable& Table() {
  static Methods methods;
  static const MethodTable table = [] {
    MethodTable t;
    t.Add("TestService", "Echo", &methods, &Methods::Echo, {"value"});
    t.Add("TestService", "Add", &methods, &Methods::Add, {"a", "b"});
    t.Add("TestService", "Length", &methods, &Methods::Length, {"text"});
    t.Add("TestService", "Fail", &methods, &Methods::Fail, {"message"});
    t.Add("TestService", "Panic", &methods, &Methods::Panic);
    t.Add("TestService", "Sleep", &methods, &Methods::Sleep, {"ms"});
    return t;
  }();
  return table;
}

bool IsAnswerlessCancel(const Result<Json>& message) {
  if (!message || !message->is_object()) return false;
  auto type = message->find("type");
  auto id = message->find("id");
  return type != message->end() && *type == "cancel" && id != message->end() && id->is_string() &&
         !id->get_ref<const std::string&>().empty();
}

void CheckAnswer(const std::string& text, const Result<Json>& message, std::string_view input) {
  auto answer = ParseByteJson(text);
  Require(answer.ok() && answer->is_object(), "answer is not a JSON object", input);
  const Json& a = *answer;
  Require(a.contains("id") && (a["id"].is_string() || a["id"].is_null()), "answer id", input);
  if (a["id"].is_string()) {
    Require(message.ok() && message->is_object() && message->contains("id") &&
                (*message)["id"] == a["id"],
            "answer id is not the message's", input);
  }
  Require(a["type"] == "result", "answer type", input);
  if (a.contains("error")) {
    const Json& error = a["error"];
    Require(error.is_object() && error["message"].is_string() &&
                (error["kind"] == "TypeError" || error["kind"] == "RuntimeError"),
            "error shape", input);
  } else {
    Require(a.contains("value"), "result without value or error", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::mutex mutex;
  std::vector<std::string> answers;
  auto send = [&](std::string text) {
    std::lock_guard lock(mutex);
    answers.push_back(std::move(text));
  };
  {
    TaskGroup tasks;  // declared first: joins the calls after everything else is gone
    auto bridge = std::make_shared<BridgeSession>(Table(), tasks, send);
    MessageRouter router(bridge, send);
    router.Handle(input);
  }
  auto message = ParseByteJson(input);
  std::size_t expected = IsAnswerlessCancel(message) ? 0 : 1;
  Require(answers.size() == expected, "not exactly one answer", input);
  for (const auto& answer : answers) CheckAnswer(answer, message, input);
  return 0;
}
