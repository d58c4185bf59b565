#pragma once
// The bound-method table: every callable backend method is declared once here with typed
// registration, so argument counts, decoding and error texts come from one place. The parameter
// names given beside each registration, with the C++ parameter and result types, are the page's
// contract: tools/contract writes the UI's typed wrappers from this table.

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
#include "bridge/ts_type.h"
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

// TypeScript types of a method's parameters and result, named through `types`.
struct MethodTypes {
  std::vector<std::string> params;
  std::string result;
};

struct BoundMethod {
  std::string name;
  std::string service;
  std::string method;
  std::uint32_t id = 0;
  std::size_t arg_count = 0;
  bool cancellable = false;
  std::vector<std::string> param_names;
  std::function<MethodTypes(contract::TsTypes& types)> describe;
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

template <typename... A>
inline constexpr std::size_t kArgCount = [] {
  if constexpr (sizeof...(A) == 0) {
    return std::size_t{0};
  } else {
    return sizeof...(A) - (kIsContext<std::tuple_element_t<0, std::tuple<A...>>> ? 1 : 0);
  }
}();

}  // namespace detail

class MethodTable {
 public:
  // Registers `fn` of `service` as "<package>.<serviceName>.<methodName>" with the names of its
  // parameters, one per argument (checked when compiling). A first parameter of type CallContext
  // receives the call's context and is neither counted nor named. `service` is null only in a
  // table that describes the methods and never calls them (the contract generator).
  template <typename S, typename R, typename... A, std::size_t N>
  void Add(std::string_view serviceName, std::string_view methodName, S* service, R (S::*fn)(A...),
           const std::string_view (&params)[N]) {
    static_assert(N == detail::kArgCount<A...>, "name each argument of the method once");
    AddBound<S, R, A...>(serviceName, methodName, service, fn, {params, params + N});
  }
  template <typename S, typename R, typename... A, std::size_t N>
  void Add(std::string_view serviceName, std::string_view methodName, S* service,
           R (S::*fn)(A...) const, const std::string_view (&params)[N]) {
    static_assert(N == detail::kArgCount<A...>, "name each argument of the method once");
    AddBound<S, R, A...>(serviceName, methodName, service, fn, {params, params + N});
  }
  // A method without arguments.
  template <typename S, typename R, typename... A>
  void Add(std::string_view serviceName, std::string_view methodName, S* service,
           R (S::*fn)(A...)) {
    static_assert(detail::kArgCount<A...> == 0, "name the arguments of the method");
    AddBound<S, R, A...>(serviceName, methodName, service, fn, {});
  }
  template <typename S, typename R, typename... A>
  void Add(std::string_view serviceName, std::string_view methodName, S* service,
           R (S::*fn)(A...) const) {
    static_assert(detail::kArgCount<A...> == 0, "name the arguments of the method");
    AddBound<S, R, A...>(serviceName, methodName, service, fn, {});
  }

  const BoundMethod* Find(std::uint32_t id) const {
    auto it = methods_.find(id);
    return it == methods_.end() ? nullptr : &it->second;
  }
  const std::map<std::uint32_t, BoundMethod>& all() const { return methods_; }
  // Methods in the order they were registered.
  std::vector<const BoundMethod*> InOrder() const {
    std::vector<const BoundMethod*> ordered;
    for (std::uint32_t id : order_) ordered.push_back(&methods_.at(id));
    return ordered;
  }

 private:
  template <typename S, typename R, typename... A, typename Fn>
  void AddBound(std::string_view serviceName, std::string_view methodName, S* service, Fn fn,
                std::vector<std::string> paramNames) {
    BoundMethod method;
    method.name = QualifiedMethodName(serviceName, methodName);
    method.service = serviceName;
    method.method = methodName;
    method.id = Fnv1a32(method.name);
    using Params = std::tuple<std::decay_t<A>...>;
    constexpr std::size_t kFirstArg = sizeof...(A) - detail::kArgCount<A...>;
    constexpr bool kTakesContext = kFirstArg == 1;
    method.arg_count = sizeof...(A) - kFirstArg;
    method.cancellable = kTakesContext;
    method.param_names = std::move(paramNames);
    method.describe = [](contract::TsTypes& types) {
      MethodTypes described;
      DescribeParams<kFirstArg, Params>(types, described.params,
                                        std::make_index_sequence<sizeof...(A) - kFirstArg>{});
      described.result = types.Name<R>();
      return described;
    };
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
    std::uint32_t id = method.id;
    if (methods_.emplace(id, std::move(method)).second) order_.push_back(id);
  }

  template <std::size_t Offset, typename Params, std::size_t... I>
  static void DescribeParams(contract::TsTypes& types, std::vector<std::string>& out,
                             std::index_sequence<I...>) {
    (out.push_back(types.Name<std::tuple_element_t<Offset + I, Params>>()), ...);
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
  std::vector<std::uint32_t> order_;
};

}  // namespace pellory
