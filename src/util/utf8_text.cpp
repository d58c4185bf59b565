/*
 * Validates and repairs UTF-8 on top of one decoder that measures the sequence at the start of a
 * view. The prefix scan and the replacement walk advance by that length, while the full check
 * first skips ASCII words and then asks whether the valid prefix covers the rest.
 */
#include "util/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace pellory {

std::size_t Utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms and 80 to BF are continuation bytes, so they all
  // fall to 0.
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, UTF-16 surrogates and code points above U+10FFFF are not valid.
  if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
  if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90))) return 0;
  return n;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t at = 0;
  // Eight bytes at a time while they are all ASCII, the common case of exported and shown text.
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // The word holding a high bit is not consumed. The slow scan restarts at its first byte, a
    // character boundary because everything before it is ASCII.
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  text.remove_prefix(at);
  return ValidUtf8PrefixLength(text, text.size()) == text.size();
}

std::size_t ValidUtf8PrefixLength(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t n = Utf8SequenceLength(text.substr(at));
    if (n == 0 || at + n > limit) break;
    at += n;
  }
  return at;
}

std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t n = Utf8SequenceLength(text);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moving on by one byte lets a valid character right after a bad byte survive; a cut E2 82
      // gives two marks.
      n = 1;
    } else {
      out.append(text.substr(0, n));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace pellory
