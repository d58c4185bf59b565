/*
 * Trims by stepping over whole UTF-8 white-space characters. One decoder recognises a character
 * from its first byte; the left trim applies it forwards, the right trim tries it from one, two
 * and three bytes before the end. The results are views into the caller's text and live only as
 * long as it does.
 */
#include "util/trim.h"

namespace pellory {
namespace {

std::size_t SpaceLengthBefore(std::string_view text, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    // The match must end exactly at `end`: for "a\xC2\xA0" the try at A0 fails and the try at C2
    // returns 2.
    if (SpaceLengthAt(text, end - len) == len) return len;
  }
  return 0;
}

}  // namespace

std::size_t SpaceLengthAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  auto byte = [&](std::size_t k) {
    // Past the end reads as 0, which matches no continuation byte below, so a character cut short
    // gives 0.
    return pos + k < text.size() ? static_cast<unsigned char>(text[pos + k]) : 0u;
  };
  unsigned char b0 = byte(0);
  switch (b0) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
      return 1;
    case 0xC2:  // U+0085, U+00A0
      return byte(1) == 0x85 || byte(1) == 0xA0 ? 2 : 0;
    case 0xE1:  // U+1680
      return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
    case 0xE2: {
      unsigned char b1 = byte(1), b2 = byte(2);
      // U+2000..U+200A, U+2028, U+2029, U+202F
      if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
        return 3;
      }
      return b1 == 0x81 && b2 == 0x9F ? 3 : 0;  // U+205F
    }
    case 0xE3:  // U+3000
      return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

std::string_view TrimLeftSpace(std::string_view text) {
  std::size_t begin = 0;
  while (std::size_t len = SpaceLengthAt(text, begin)) begin += len;
  return text.substr(begin);
}

std::string_view TrimSpace(std::string_view text) {
  text = TrimLeftSpace(text);
  std::size_t end = text.size();
  while (std::size_t len = SpaceLengthBefore(text, end)) end -= len;
  return text.substr(0, end);
}

}  // namespace pellory
