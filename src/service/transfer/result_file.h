#pragma once
// The content of a result export file: CSV or JSON rows from a row source into the export sink.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

#include "service/transfer/export_file.h"
#include "service/transfer/result_rows.h"
#include "util/result.h"

namespace pellory::transfer {

enum class ResultFormat { kCsv, kJson };

// "csv" or "json" in any letter case, surrounding white space allowed.
std::optional<ResultFormat> ParseResultFormat(std::string_view text);

// Called with the rows written so far: 0 at the start, then at most every 250 ms.
using RowProgress = std::function<void(std::int64_t rows)>;

// Writes the whole file: the CSV header or "[", every row, and "]" for JSON. `written` counts
// the rows written, also when the export fails part way.
Status WriteResultRows(std::stop_token stop, ResultRows& rows, ResultFormat format,
                       ExportSink& sink, std::int64_t& written, const RowProgress& progress);

}  // namespace pellory::transfer
