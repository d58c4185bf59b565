/*
 * Streams a result into an export file as CSV or JSON, one row at a time, so memory does not grow
 * with the row count. WriteResultRows writes the opening or the header, then pulls each row from
 * the source, formats it into a reused string and passes it to the sink, looking for cancellation
 * before every row.
 */
#include "service/transfer/result_file.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "mysql/cancel.h"
#include "service/transfer/csv_format.h"
#include "service/transfer/json_format.h"

namespace pellory::transfer {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

bool IsSpace(char c) {
  // The cast matters: isspace is undefined for negative char values, which bytes above 127 can be.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// Case and outer white space are ignored, so " JSON " gives kJson; an empty or other text gives
// nullopt.
std::optional<ResultFormat> ParseResultFormat(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "csv") return ResultFormat::kCsv;
  if (lower == "json") return ResultFormat::kJson;
  return std::nullopt;
}

Status WriteResultRows(std::stop_token stop, ResultRows& rows, ResultFormat format,
                       ExportSink& sink, std::int64_t& written, const RowProgress& progress) {
  written = 0;
  progress(0);
  const std::vector<bool> binary = rows.BinaryColumns();
  const bool json = format == ResultFormat::kJson;
  std::optional<JsonRowWriter> objects;
  if (json) objects.emplace(rows.names());

  std::string record;
  if (json) {
    record = "[";
  } else {
    AppendCsvHeader(record, rows.names());
  }
  if (Status s = sink.Write(record); !s.ok()) return s;

  std::vector<ExportValue> values;
  auto reported = Clock::now();
  for (;;) {
    if (stop.stop_requested()) {
      (void)sink.Flush();
      return mysql::CancelledError();
    }
    auto more = rows.Next(values);
    if (!more.ok()) return more.error();
    if (!*more) break;
    record.clear();
    if (json) {
      // `written` also tells whether a comma is due, so it may only go up after the row is out. No
      // rows give [], two give [{...},{...}].
      if (written > 0) record.push_back(',');
      objects->Append(record, values, binary);
    } else {
      AppendCsvRow(record, values, binary);
    }
    if (Status s = sink.Write(record); !s.ok()) return s;
    ++written;
    // There is no report after the last row; the final count reaches the caller through `written`.
    if (auto now = Clock::now(); now - reported >= kProgressInterval) {
      reported = now;
      progress(written);
    }
  }
  if (json) {
    if (Status s = sink.Write("]"); !s.ok()) return s;
  }
  // The sink may still hold the last rows in its buffer.
  return sink.Flush();
}

}  // namespace pellory::transfer
