#pragma once
// The bound-method table: every callable backend method is declared once here with typed
// registration, so argument counts, decoding and error texts come from one place.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bridge/call_context.h"
#include "util/fnv1a.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

inline constexpr std::string_view kServicePackage = "pellory/internal/service";

inline std::string QualifiedMethodName(std::string_view service, std::string_view method) {
  return fmt::format("{}.{}.{}", kServicePackage, service, method);
}

// How a call ended, before it is put on the wire.
struct CallOutcome {
  Json value;              // used when error_kind is empty
  std::string error_kind;  // "TypeError" or "RuntimeError"
  std::string error_message;

  static CallOutcome Value(Json v) { return {std::move(v), {}, {}}; }
  static CallOutcome Fail(std::string kind, std::string message) {
    return {nullptr, std::move(kind), std::move(message)};
  }
  bool failed() const { return !error_kind.empty(); }
};

// Arguments decoded into their declared types, ready to run on a task of their own.
using PreparedCall = std::function<CallOutcome(const CallContext&)>;

struct BoundMethod {
  std::string name;
  std::uint32_t id = 0;
  std::size_t arg_count = 0;
  bool cancellable = false;
  // Decodes `args` (already checked for count); gives the call or a TypeError outcome.
  std::function<std::variant<PreparedCall, CallOutcome>(Json&& args)> prepare;
};

namespace detail {

template <typename T>
Json ToJson(T&& value) {
  return Json(std::forward<T>(value));
}

template <typename R>
CallOutcome WrapReturn(R&& returned) {
  using Plain = std::decay_t<R>;
  if constexpr (std::is_same_v<Plain, Status>) {
    if (!returned.ok()) return CallOutcome::Fail("RuntimeError", returned.error().message);
    return CallOutcome::Value(nullptr);
  } else if constexpr (requires {
                         returned.ok();
                         returned.error();
                         returned.value();
                       }) {
    if (!returned.ok()) return CallOutcome::Fail("RuntimeError", returned.error().message);
    return CallOutcome::Value(ToJson(std::move(returned).value()));
  } else {
    return CallOutcome::Value(ToJson(std::forward<R>(returned)));
  }
}

template <typename T>
inline constexpr bool kIsContext = std::is_same_v<std::decay_t<T>, CallContext>;

}  // namespace detail

class MethodTable {
 public:
  // Registers `fn` of `service` as "<package>.<serviceName>.<methodName>". A first parameter of
  // type CallContext receives the call's context and is not counted as an argument.
  template <typename S, typename R, typename... A>
  void Add(std::string_view serviceName, std::string_view methodName, S* service,
           R (S::*fn)(A...)) {
    AddBound<S, R, A...>(serviceName, methodName, service, fn);
  }
  template <typename S, typename R, typename... A>
  void Add(std::string_view serviceName, std::string_view methodName, S* service,
           R (S::*fn)(A...) const) {
    AddBound<S, R, A...>(serviceName, methodName, service, fn);
  }

  const BoundMethod* Find(std::uint32_t id) const {
    auto it = methods_.find(id);
    return it == methods_.end() ? nullptr : &it->second;
  }
  const std::map<std::uint32_t, BoundMethod>& all() const { return methods_; }

 private:
  template <typename S, typename R, typename... A, typename Fn>
  void AddBound(std::string_view serviceName, std::string_view methodName, S* service, Fn fn) {
    BoundMethod method;
    method.name = QualifiedMethodName(serviceName, methodName);
    method.id = Fnv1a32(method.name);
    using Params = std::tuple<std::decay_t<A>...>;
    constexpr bool kTakesContext = [] {
      if constexpr (sizeof...(A) == 0) {
        return false;
      } else {
        return detail::kIsContext<std::tuple_element_t<0, std::tuple<A...>>>;
      }
    }();
    constexpr std::size_t kFirstArg = kTakesContext ? 1 : 0;
    method.arg_count = sizeof...(A) - kFirstArg;
    method.cancellable = kTakesContext;
    method.prepare = [service, fn](Json&& args) -> std::variant<PreparedCall, CallOutcome> {
      auto decoded = std::make_shared<Params>();
      auto failure = DecodeAll<kFirstArg>(*decoded, args,
                                          std::make_index_sequence<sizeof...(A) - kFirstArg>{});
      if (failure) return std::move(*failure);
      return PreparedCall([service, fn, decoded](const CallContext& ctx) -> CallOutcome {
        return std::apply(
            [&](auto&... params) -> CallOutcome {
              auto invoke = [&](auto&&... passed) -> CallOutcome {
                if constexpr (std::is_void_v<R>) {
                  (service->*fn)(std::forward<decltype(passed)>(passed)...);
                  return CallOutcome::Value(nullptr);
                } else {
                  return detail::WrapReturn(
                      (service->*fn)(std::forward<decltype(passed)>(passed)...));
                }
              };
              if constexpr (kTakesContext) {
                return DropFirst(invoke, ctx, params...);
              } else {
                return invoke(std::move(params)...);
              }
            },
            *decoded);
      });
    };
    methods_.emplace(method.id, std::move(method));
  }

  // The first tuple slot holds a placeholder CallContext; the live one is passed instead.
  template <typename Invoke, typename First, typename... Rest>
  static CallOutcome DropFirst(Invoke& invoke, const CallContext& ctx, First&, Rest&... rest) {
    return invoke(ctx, std::move(rest)...);
  }

  template <std::size_t Offset, typename Params, std::size_t... I>
  static std::optional<CallOutcome> DecodeAll(Params& params, Json& args,
                                              std::index_sequence<I...>) {
    std::optional<CallOutcome> failure;
    (DecodeOne<Offset + I>(params, args, I, failure), ...);
    return failure;
  }

  template <std::size_t Slot, typename Params>
  static void DecodeOne(Params& params, Json& args, std::size_t position,
                        std::optional<CallOutcome>& failure) {
    if (failure) return;
    try {
      using T = std::tuple_element_t<Slot, Params>;
      if constexpr (std::is_same_v<T, Json>) {
        std::get<Slot>(params) = std::move(args[position]);
      } else if constexpr (std::is_same_v<T, std::string>) {
        // Move large texts (file contents) instead of copying them.
        if (!args[position].is_string()) args[position].template get<std::string>();  // throws
        std::get<Slot>(params) = std::move(args[position].template get_ref<std::string&>());
      } else {
        std::get<Slot>(params) = args[position].template get<T>();
      }
    } catch (const std::exception& e) {
      failure = CallOutcome::Fail("TypeError", fmt::format("could not parse argument #{}: {}",
                                                           position, JsonErrorText(e.what())));
    }
  }

  std::map<std::uint32_t, BoundMethod> methods_;
};

}  // namespace pellory
