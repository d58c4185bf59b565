#pragma once
// CSV records of exported results: comma separated, line-feed ended, UTF-8 without a BOM.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/transfer/export_value.h"

namespace pellory::transfer {

// Appends `text` as one field, in double quotes when a reader could otherwise misread it.
void AppendCsvField(std::string& out, std::string_view text);

// "0x" and two lower-case hex digits per byte.
void AppendHex(std::string& out, std::string_view bytes);

// The field of one value; `binary` marks a column whose bytes are always written as hex.
void AppendCsvValue(std::string& out, const ExportValue& value, bool binary);

// One record: the header of `names`, or a row; both end with a line feed.
void AppendCsvHeader(std::string& out, const std::vector<std::string>& names);
void AppendCsvRow(std::string& out, std::span<const ExportValue> row,
                  const std::vector<bool>& binary);

}  // namespace pellory::transfer
