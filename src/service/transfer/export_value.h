#pragma once
// One value of a result row on its way into a CSV or JSON file, whichever source it came from.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "util/json_text.h"

namespace pellory::transfer {

struct FloatValue {
  double value = 0;
  int bits = 64;  // 32 for FLOAT columns: the shortest digits of the single-precision value
};
struct DateTimeValue {
  std::string text;  // already in the exported date-time form
};
struct BytesValue {
  std::string_view bytes;  // text or binary data; valid until the source moves on
};
struct BoolValue {
  bool value = false;
};
struct OtherValue {
  const Json* json = nullptr;  // a snapshot value of no other kind (object, array)
};

// monostate is SQL NULL.
using ExportValue = std::variant<std::monostate, std::int64_t, std::uint64_t, FloatValue,
                                 DateTimeValue, BytesValue, BoolValue, OtherValue>;

// A value the page sent back: numbers arrive as JSON numbers and count as floating point.
ExportValue SnapshotValue(const Json& value);

}  // namespace pellory::transfer
