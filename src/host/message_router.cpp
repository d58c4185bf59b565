/*
 * Turns one text message into a bridge call, a cancel or a refusal. Handle is the noexcept shell
 * around Route, which parses the text, checks its shape and dispatches on the type. Refusals go
 * out through send_ as failed results, while calls and cancels are left to the bridge.
 */
#include "host/message_router.h"

#include <fmt/format.h>

#include "util/startup_trace.h"

namespace pellory {
namespace {

// The message's id when it is one a page can match (a non-empty text), else null.
Json UsableId(const Json& message) {
  auto it = message.find("id");
  if (it != message.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    return *it;
  }
  return nullptr;
}

}  // namespace

MessageRouter::MessageRouter(std::shared_ptr<BridgeSession> bridge, Sender send)
    : bridge_(std::move(bridge)), send_(std::move(send)) {}

void MessageRouter::Handle(std::string_view text) noexcept {
  try {
    Route(text);
  } catch (const std::exception& e) {
    // Only running out of memory gets here; the page still hears of it.
    try {
      // Building or sending this reply can throw again; the inner catch drops it, because an
      // exception leaving a noexcept function terminates the process.
      RefuseMessage(nullptr, fmt::format("message not handled: {}", e.what()));
    } catch (...) {
    }
  } catch (...) {
  }
}

void MessageRouter::Route(std::string_view text) {
  auto parsed = ParseByteJson(text);
  // Text that does not parse has no id to read, so this refusal goes out under null.
  if (!parsed) return RefuseMessage(nullptr, "invalid message: " + parsed.error().message);
  Json& message = *parsed;
  if (!message.is_object()) return RefuseMessage(nullptr, "message is not an object");
  auto type_it = message.find("type");
  if (type_it == message.end() || !type_it->is_string()) {
    return RefuseMessage(UsableId(message), "message type must be a text");
  }
  const std::string type = type_it->get<std::string>();
  if (type == "call") {
    TraceStartup("first bridge call");
    return bridge_->HandleCall(std::move(message));
  }
  if (type == "cancel") return bridge_->HandleCancel(message);
  RefuseMessage(UsableId(message), "unknown message type: " + type);
}

void MessageRouter::RefuseMessage(const Json& id, const std::string& why) {
  send_(BridgeSession::ResultMessage(id, CallOutcome::Fail("TypeError", why)));
}

}  // namespace pellory
