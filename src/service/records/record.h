#pragma once
// One field list per record drives its JSON writing, its JSON reading and its TypeScript
// interface. A record opts in beside its struct:
//
//   constexpr auto ContractRecord(const HistoryEntryRecord*) {
//     using R = HistoryEntryRecord;
//     return records::Describe<R>("HistoryEntryRecord", records::Key("id", &R::id), ...);
//   }
//
// Writing: keys of the list (JSON objects keep them sorted; ordered documents keep list order);
// an optional key is left out when its value is empty, zero or false; lists and maps are always
// arrays and objects. Reading follows the page's loose rules (json_fields.h): a missing or null
// key keeps the field's empty value, a value of the wrong type is an error naming the key.

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/ts_type.h"
#include "service/records/json_fields.h"
#include "util/json_text.h"

namespace pellory::records {

template <typename R, typename M>
struct FieldDef {
  using Member = M;
  const char* key;
  M R::*member;
  bool optional;  // left out when empty; optional in the page's type
};

template <typename R, typename M>
constexpr FieldDef<R, M> Key(const char* key, M R::*member) {
  return {key, member, false};
}
template <typename R, typename M>
constexpr FieldDef<R, M> OptionalKey(const char* key, M R::*member) {
  return {key, member, true};
}

template <typename R, typename... Fields>
struct RecordDef {
  const char* name;
  std::tuple<Fields...> fields;

  template <typename Fn>
  constexpr void ForEach(Fn&& fn) const {
    std::apply([&](const auto&... field) { (fn(field), ...); }, fields);
  }

  std::string TsInterface(contract::TsTypes& types) const {
    std::string out = std::string("export interface ") + name + " {\n";
    ForEach([&](const auto& field) {
      using M = typename std::remove_cvref_t<decltype(field)>::Member;
      out +=
          std::string("  ") + field.key + (field.optional ? "?: " : ": ") + types.Name<M>() + ";\n";
    });
    return out + "}";
  }
};

template <typename R, typename... M>
constexpr RecordDef<R, FieldDef<R, M>...> Describe(const char* name, FieldDef<R, M>... fields) {
  return {name, {fields...}};
}

template <typename T>
bool IsEmpty(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return !value;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return value == 0;
  } else {
    return value.empty();
  }
}

// Calls fn(key, value) for each key the record's document holds, in list order.
template <contract::DescribedRecord R, typename Fn>
void ForEachPresent(const R& record, Fn&& fn) {
  ContractRecord(static_cast<const R*>(nullptr)).ForEach([&](const auto& field) {
    const auto& value = record.*(field.member);
    if (field.optional && IsEmpty(value)) return;
    fn(field.key, value);
  });
}

template <typename BasicJson, contract::DescribedRecord R>
void Write(BasicJson& j, const R& record) {
  j = BasicJson::object();
  // Lists and maps convert to arrays and objects, also when empty.
  ForEachPresent(record, [&](const char* key, const auto& value) { j[key] = BasicJson(value); });
}

template <typename T>
void ReadValue(const char* key, const nlohmann::json& v, T& out);

// One item of a list under `key`; the wanted text names the list's item type.
template <typename T>
void ReadItem(const char* key, const nlohmann::json& item, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!item.is_string()) Mismatch(key, "an array of strings", item);
    out = item.get<std::string>();
  } else if constexpr (contract::IsVector<T>::value) {
    if (!item.is_array()) Mismatch(key, "an array of arrays", item);
    out.clear();
    for (const auto& inner : item) ReadItem(key, inner, out.emplace_back());
  } else {
    ReadValue(key, item, out);
  }
}

template <typename T>
void ReadValue(const char* key, const nlohmann::json& v, T& out) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = v;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) Mismatch(key, "a string", v);
    out = v.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) Mismatch(key, "a boolean", v);
    out = v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(AsInt64(key, v));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) Mismatch(key, "a number", v);
    out = v.get<T>();
  } else if constexpr (contract::IsVector<T>::value) {
    if (!v.is_array()) Mismatch(key, "an array", v);
    out.clear();
    out.reserve(v.size());
    for (const auto& item : v) ReadItem(key, item, out.emplace_back());
  } else if constexpr (contract::IsStringMap<T>::value) {
    if (!v.is_object()) Mismatch(key, "an object", v);
    out.clear();
    for (const auto& [name, item] : v.items()) ReadValue(key, item, out[name]);
  } else {
    v.get_to(out);  // a nested record: its own reading rules and texts
  }
}

template <contract::DescribedRecord R>
void Read(const nlohmann::json& j, R& record) {
  const auto description = ContractRecord(static_cast<const R*>(nullptr));
  RequireObject(j, description.name);
  description.ForEach([&](const auto& field) {
    if (const nlohmann::json* v = Field(j, field.key))
      ReadValue(field.key, *v, record.*(field.member));
  });
}

}  // namespace pellory::records

namespace pellory {

// JSON conversions of every described record in this namespace (found by nlohmann through
// argument-dependent lookup). Records of other namespaces forward to records::Write/Read.
template <contract::DescribedRecord R>
void to_json(nlohmann::json& j, const R& record) {
  records::Write(j, record);
}
template <contract::DescribedRecord R>
void to_json(nlohmann::ordered_json& j, const R& record) {
  records::Write(j, record);
}
template <contract::DescribedRecord R>
void from_json(const nlohmann::json& j, R& record) {
  records::Read(j, record);
}

}  // namespace pellory
