/*
 * Builds the quoted text in one pass, taking a whole UTF-8 sequence at a time so that multi-byte
 * characters are copied unescaped.
 */
#include "driver/go_quote.h"

#include <fmt/format.h>

#include "util/utf8_text.h"

namespace pellory::driver {

std::string GoQuote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t n = Utf8SequenceLength(text);
    // A byte that starts no valid sequence is written in hex, 0xFF as \xff, and n is set to 1 so
    // the loop still advances.
    if (n == 0) {
      out += fmt::format("\\x{:02x}", c);
      n = 1;
    } else if (n > 1) {
      out.append(text.substr(0, n));
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out.push_back(static_cast<char>(c));
    }
    text.remove_prefix(n);
  }
  out.push_back('"');
  return out;
}

}  // namespace pellory::driver
