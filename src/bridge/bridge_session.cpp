#include "bridge/bridge_session.h"

#include <fmt/format.h>

namespace pellory {
namespace {

constexpr const char* kTypeError = "TypeError";
constexpr const char* kRuntimeError = "RuntimeError";

}  // namespace

BridgeSession::BridgeSession(const MethodTable& table, TaskGroup& tasks, Sender send)
    : table_(table), tasks_(tasks), send_(std::move(send)) {}

std::string BridgeSession::ResultMessage(const Json& id, const CallOutcome& outcome) {
  // The message carries either "error" or "value", not both; a method that returns nothing still
  // yields "value": null.
  Json message = {{"type", "result"}, {"id", id}};
  if (outcome.failed()) {
    message["error"] = {{"kind", outcome.error_kind}, {"message", outcome.error_message}};
  } else {
    message["value"] = outcome.value;
  }
  return DumpByteJson(message);
}

void BridgeSession::HandleCall(Json&& message) {
  auto id_it = message.find("id");
  if (id_it == message.end() || !id_it->is_string() ||
      id_it->get_ref<const std::string&>().empty()) {
    // Without a usable id the reply carries a null id, as there is no call to match it to.
    Reply(nullptr, CallOutcome::Fail(kTypeError, "missing argument 'call-id'"));
    return;
  }
  const std::string call_id = id_it->get<std::string>();
  auto method_it = message.find("method");
  // Negative and fractional numbers are refused here too. The range check comes before the
  // narrowing below, where 4294967296 would otherwise become method id 0.
  if (method_it == message.end() || !method_it->is_number_unsigned() ||
      method_it->get<std::uint64_t>() > UINT32_MAX) {
    std::string shown = method_it == message.end() ? "(none)" : DumpByteJson(*method_it);
    Reply(call_id, CallOutcome::Fail(kTypeError, fmt::format("unknown bound method id {}", shown)));
    return;
  }
  const auto method_id = method_it->get<std::uint32_t>();
  const BoundMethod* method = table_.Find(method_id);
  if (method == nullptr) {
    Reply(call_id,
          CallOutcome::Fail(kTypeError, fmt::format("unknown bound method id {}", method_id)));
    return;
  }
  {
    // An id can be used again once its call has finished, so only calls still running count as
    // duplicates.
    std::lock_guard lock(mutex_);
    if (pending_.contains(call_id)) {
      Reply(call_id, CallOutcome::Fail(kTypeError, fmt::format("ambiguous call id: {}", call_id)));
      return;
    }
  }
  // Missing "args" means an empty list, but an explicit null is refused as not a list.
  Json args = Json::array();
  if (auto args_it = message.find("args"); args_it != message.end()) {
    if (!args_it->is_array()) {
      Reply(call_id, CallOutcome::Fail(kTypeError, "call arguments must be a list"));
      return;
    }
    args = std::move(*args_it);
  }
  // Decoding indexes the list by position, so the count must match before prepare runs.
  if (args.size() != method->arg_count) {
    Reply(call_id,
          CallOutcome::Fail(kTypeError, fmt::format("{} expects {} arguments, got {}", method->name,
                                                    method->arg_count, args.size())));
    return;
  }
  auto prepared = method->prepare(std::move(args));
  if (auto* failure = std::get_if<CallOutcome>(&prepared)) {
    Reply(call_id, *failure);
    return;
  }
  // Messages of one page arrive in order, so the id is still free here.
  std::lock_guard lock(mutex_);
  // The entry is reserved before the task starts so a fast finish cannot race the insertion.
  auto slot = pending_.try_emplace(call_id).first;
  try {
    // The task may finish before Spawn returns, but it needs mutex_ to erase its entry, so slot
    // stays valid for this assignment.
    slot->second = tasks_.Spawn([self = shared_from_this(), call_id, name = method->name,
                                 call = std::move(std::get<PreparedCall>(prepared))](
                                    std::stop_token stop) {
      CallOutcome outcome;
      try {
        outcome = call(CallContext{stop});
      } catch (const std::exception& e) {
        outcome = CallOutcome::Fail(kRuntimeError, fmt::format("{}: panic: {}", name, e.what()));
      } catch (...) {
        outcome = CallOutcome::Fail(kRuntimeError, fmt::format("{}: panic: unknown failure", name));
      }
      {
        // The id is released before the reply goes out, so the page can reuse it as soon as it
        // sees the result.
        std::lock_guard done_lock(self->mutex_);
        self->pending_.erase(call_id);
      }
      try {
        self->Reply(call_id, outcome);
      } catch (...) {
        // Only memory can run out here; a thread must not end the process over it.
      }
    });
  } catch (const std::exception& e) {
    // No thread to run it (the system is out of them): the call fails, its id is free again.
    pending_.erase(slot);
    Reply(call_id, CallOutcome::Fail(kRuntimeError,
                                     fmt::format("{}: cannot start: {}", method->name, e.what())));
  }
}

void BridgeSession::HandleCancel(const Json& message) {
  auto id_it = message.find("id");
  if (id_it == message.end() || !id_it->is_string() ||
      id_it->get_ref<const std::string&>().empty()) {
    Reply(nullptr, CallOutcome::Fail(kTypeError, "missing argument 'call-id'"));
    return;
  }
  std::vector<std::stop_source> stopping;
  {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(id_it->get<std::string>()); it != pending_.end()) {
      stopping.push_back(it->second);
    }
  }
  if (!stopping.empty()) StopElsewhere(std::move(stopping));
}

void BridgeSession::CancelAll() {
  std::vector<std::stop_source> stopping;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, source] : pending_) stopping.push_back(source);
  }
  if (!stopping.empty()) StopElsewhere(std::move(stopping));
}

void BridgeSession::StopElsewhere(std::vector<std::stop_source> sources) {
  // Stop callbacks run inside request_stop, and one may wait on the network (KILL QUERY to a
  // server that does not answer): the page's socket thread must not be the one that waits.
  auto stop_all = [sources]() mutable {
    for (auto& source : sources) source.request_stop();
  };
  try {
    tasks_.Spawn([stop_all](std::stop_token) mutable { stop_all(); });
  } catch (const std::exception&) {
    stop_all();  // no thread to spare: stopping late is worse than stopping here
  }
}

}  // namespace pellory
