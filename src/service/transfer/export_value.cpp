#include "service/transfer/export_value.h"

#include <cstring>

#include "util/utf8_text.h"

namespace pellory::transfer {

bool IsUtf8Text(std::string_view bytes) {
  std::size_t at = 0;
  // Eight bytes at a time while they are all ASCII; the rest goes through the full check.
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return IsValidUtf8(bytes.substr(at));
}

ExportValue SnapshotValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return std::monostate{};
    case Json::value_t::boolean:
      return BoolValue{value.get<bool>()};
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return FloatValue{value.get<double>(), 64};
    case Json::value_t::string:
      return BytesValue{value.get_ref<const std::string&>()};
    default:
      return OtherValue{&value};
  }
}

}  // namespace pellory::transfer
