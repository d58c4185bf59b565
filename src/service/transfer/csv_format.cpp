/*
 * Turns export values into CSV text appended to a caller's string. AppendCsvHeader and
 * AppendCsvRow place the commas and the line feed, AppendCsvValue picks the text for a value's
 * type, and text that may hold special characters goes through AppendCsvField, which decides on
 * quotes. No state is kept between calls, so records come out in call order.
 */
#include "service/transfer/csv_format.h"

#include <type_traits>

#include "util/utf8_text.h"
#include "values/raw_value.h"

namespace pellory::transfer {
namespace {

// The white space a field may not begin with unquoted: ASCII space and controls \t..\r, and
// the Unicode space characters (NEL, NO-BREAK SPACE, OGHAM SPACE MARK, U+2000..U+200A, LINE
// and PARAGRAPH SEPARATOR, NARROW NO-BREAK SPACE, MEDIUM MATHEMATICAL SPACE, IDEOGRAPHIC SPACE).
bool StartsWithSpace(std::string_view text) {
  // Past the end reads as 0, which matches none of the bytes tested, so a cut-off sequence is not
  // a space. EM SPACE, E2 80 83, is caught by the range on its third byte.
  auto at = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  unsigned char c = at(0);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  if (c == 0xC2) return at(1) == 0x85 || at(1) == 0xA0;
  if (c == 0xE1) return at(1) == 0x9A && at(2) == 0x80;
  if (c == 0xE2 && at(1) == 0x80) {
    unsigned char d = at(2);
    return (d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF;
  }
  if (c == 0xE2) return at(1) == 0x81 && at(2) == 0x9F;
  if (c == 0xE3) return at(1) == 0x80 && at(2) == 0x80;
  return false;
}

bool NeedsQuotes(std::string_view text) {
  // An empty text stays bare, so it looks the same as an absent value, which writes nothing.
  if (text.empty()) return false;
  if (text == "\\.") return true;  // would end a PostgreSQL COPY block
  if (StartsWithSpace(text)) return true;
  for (char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// Joins lambdas into one callable, from whose operator() overloads std::visit chooses by the
// value's type.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out.append(text);
    return;
  }
  out.push_back('"');
  // Copies up to and including each quote, then adds a second one: a"b comes out as "a""b".
  for (std::size_t start = 0;;) {
    std::size_t quote = text.find('"', start);
    if (quote == std::string_view::npos) {
      out.append(text.substr(start));
      break;
    }
    out.append(text.substr(start, quote + 1 - start));
    out.push_back('"');
    start = quote + 1;
  }
  out.push_back('"');
}

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Grown once to the final size and filled in place: bytes 0A FF give 0x0aff, and no bytes give
  // just 0x.
  std::size_t at = out.size();
  out.resize(at + 2 + bytes.size() * 2);
  out[at++] = '0';
  out[at++] = 'x';
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out[at++] = kDigits[b >> 4];
    out[at++] = kDigits[b & 15];
  }
}

void AppendCsvValue(std::string& out, const ExportValue& value, bool binary) {
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](std::int64_t v) { out += std::to_string(v); },
                 [&](std::uint64_t v) { out += std::to_string(v); },
                 [&](const FloatValue& v) {
                   AppendCsvField(out, values::ShortestGeneralText(v.value, v.bits));
                 },
                 [&](const DateTimeValue& v) { out.append(v.text); },
                 [&](const BytesValue& v) {
                   // Decided per value: a column not marked binary still gets hex for a value that
                   // is not valid UTF-8.
                   if (!binary && IsValidUtf8(v.bytes)) {
                     AppendCsvField(out, v.bytes);
                   } else {
                     AppendHex(out, v.bytes);
                   }
                 },
                 [&](const BoolValue& v) { out += v.value ? "true" : "false"; },
                 [&](const OtherValue& v) { AppendCsvField(out, DumpByteJson(*v.json)); },
             },
             value);
}

void AppendCsvHeader(std::string& out, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendCsvField(out, names[i]);
  }
  out.push_back('\n');
}

void AppendCsvRow(std::string& out, std::span<const ExportValue> row,
                  const std::vector<bool>& binary) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out.push_back(',');
    // A flag list shorter than the row is allowed; columns beyond its end count as not binary.
    AppendCsvValue(out, row[i], i < binary.size() && binary[i]);
  }
  out.push_back('\n');
}

}  // namespace pellory::transfer
