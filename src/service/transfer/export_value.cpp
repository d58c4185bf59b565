/*
 * Sorts a JSON value into the variant the file writers take; strings and nested values are
 * referred to, not copied, so the Json must outlive the result.
 */
#include "service/transfer/export_value.h"

namespace pellory::transfer {

ExportValue SnapshotValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return std::monostate{};
    case Json::value_t::boolean:
      return BoolValue{value.get<bool>()};
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Integers become doubles too: 9007199254740993 turns into 9007199254740992.
      return FloatValue{value.get<double>(), 64};
    case Json::value_t::string:
      return BytesValue{value.get_ref<const std::string&>()};
    default:
      return OtherValue{&value};
  }
}

}  // namespace pellory::transfer
