#pragma once
// The TypeScript text of the bridge contract: record interfaces, one typed method table per
// service and the event map, written from the backend's own declarations.

#include <string>
#include <tuple>
#include <vector>

#include "bridge/event.h"
#include "bridge/method_table.h"
#include "bridge/ts_type.h"

namespace pellory::contract {

struct EventEntry {
  std::string name;
  std::string data;  // TypeScript type of the event's data
};

template <typename... Payloads>
std::vector<EventEntry> DescribeEvents(TsTypes& types,
                                       const std::tuple<EventDef<Payloads>...>& events) {
  std::vector<EventEntry> entries;
  std::apply(
      [&](const auto&... event) {
        (entries.push_back(
             {event.name, types.Name<typename std::remove_cvref_t<decltype(event)>::Data>()}),
         ...);
      },
      events);
  return entries;
}

// The whole file: `tableName` names the exported object that holds every service's methods;
// `events` may be empty (no event map then).
std::string ContractText(const MethodTable& table, const std::string& tableName, TsTypes& types,
                         const std::vector<EventEntry>& events);

}  // namespace pellory::contract
