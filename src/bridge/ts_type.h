#pragma once
// TypeScript names of the C++ types that cross the bridge, for the contract generator
// (tools/contract) that writes the page's wrappers, record interfaces and event map. A record
// names itself and declares its interface the first time it is named, so naming the methods and
// events declares every record they use.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/json_text.h"
#include "util/result.h"

namespace pellory::contract {

// A record opts in with a description found by argument-dependent lookup beside the record:
//   constexpr auto ContractRecord(const MyRecord*) { return records::Describe<MyRecord>(...); }
template <typename T>
concept DescribedRecord = requires(const T* record) {
  ContractRecord(record);
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {};

class TsTypes {
 public:
  template <typename T>
  std::string Name() {
    using P = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<P> || std::is_same_v<P, Status>) {
      return "void";
    } else if constexpr (IsResult<P>::value) {
      return Name<decltype(std::declval<P&>().value())>();
    } else if constexpr (std::is_same_v<P, std::nullptr_t>) {
      return "null";
    } else if constexpr (std::is_same_v<P, Json>) {
      return "unknown";
    } else if constexpr (std::is_same_v<P, std::string>) {
      return "string";
    } else if constexpr (std::is_same_v<P, bool>) {
      return "boolean";
    } else if constexpr (std::is_arithmetic_v<P>) {
      return "number";
    } else if constexpr (IsVector<P>::value) {
      std::string item = Name<typename P::value_type>();
      return item.find(' ') == std::string::npos ? item + "[]" : "(" + item + ")[]";
    } else if constexpr (IsStringMap<P>::value) {
      return "Record<string, " + Name<typename P::mapped_type>() + ">";
    } else if constexpr (IsOptional<P>::value) {
      return Name<typename P::value_type>() + " | null";
    } else if constexpr (DescribedRecord<P>) {
      const auto record = ContractRecord(static_cast<const P*>(nullptr));
      std::string name = record.name;
      if (!index_.contains(name)) {
        // Claimed before the fields are named, so a record that refers to itself stops here.
        index_.emplace(name, declarations_.size());
        declarations_.emplace_back(name, std::string());
        std::string body = record.TsInterface(*this);
        declarations_[index_.at(name)].second = std::move(body);
      }
      return name;
    } else {
      static_assert(sizeof(P) == 0, "this type has no TypeScript name: describe it as a record");
    }
  }

  // Record interfaces in the order they were first named.
  const std::vector<std::pair<std::string, std::string>>& declarations() const {
    return declarations_;
  }

 private:
  std::map<std::string, std::size_t> index_;
  std::vector<std::pair<std::string, std::string>> declarations_;
};

}  // namespace pellory::contract
