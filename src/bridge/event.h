#pragma once
// A backend event: its name and the type of its data, declared once beside the data's record.
// Emitters turn the data into JSON through EventData, which accepts only the declared type; the
// contract generator lists every event (app/bridge_events.h) for the page's typed listeners.

#include <string>
#include <type_traits>

#include "util/json_text.h"

namespace pellory {

template <typename Payload>
struct EventDef {
  using Data = Payload;
  const char* name;

  // Lets code that sends events by name (PageHub::Emit) take the declaration itself.
  operator std::string() const { return name; }
};

template <typename Payload>
Json EventData(const EventDef<Payload>&, const std::type_identity_t<Payload>& data) {
  return Json(data);
}

}  // namespace pellory
