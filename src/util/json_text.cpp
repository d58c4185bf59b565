/*
 * Reads and writes JSON whose strings may hold arbitrary bytes. On the way in, ByteJsonReader
 * walks the text once by recursive descent with a single position, and ReadString turns escapes
 * back into bytes. On the way out, DumpTo walks a value through AppendJsonTree and sends names and
 * strings to AppendJsonString, which escapes the bytes that are not valid UTF-8. Both directions
 * use FindSpecial to copy long plain runs in one step, and their escape rules must stay matched
 * for bytes to survive a round trip.
 */
#include "util/json_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "util/utf8_text.h"

namespace pellory {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
// The outermost value has depth 0, so 513 nested arrays are read and the 514th level is refused.
constexpr int kMaxDepth = 512;  // deeper nesting is refused rather than overflowing the stack

// Returns -1 for a character that is not a hex digit; both letter cases are accepted.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Position of the first byte at or after `from` that a JSON string cannot hold as it is: '"',
// '\\' or a control character, with `stop_high` also any byte of 0x80 or above, and with `html`
// also '<', '>' and '&'; the size when there is none. Scans sixteen bytes at a time, since whole
// files cross as one string.
std::size_t FindSpecial(std::string_view text, std::size_t from, bool stop_high, bool html) {
  const char* data = text.data();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i ampersand = _mm_set1_epi8('&');
  // The bound keeps each load inside the text; the fewer than sixteen bytes left over go to the
  // plain loop below.
  for (; i + 16 <= text.size(); i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    // A byte is a control character when the unsigned max with 0x1F leaves it at 0x1F.
    __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, last_control), last_control);
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), control),
                               _mm_cmpeq_epi8(chunk, backslash));
    if (html) {
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, less),
                                                        _mm_cmpeq_epi8(chunk, greater)),
                                           _mm_cmpeq_epi8(chunk, ampersand)));
    }
    // One bit per byte, the lowest bit for the first byte. Hits at offsets 3 and 9 give 0x208, and
    // counting trailing zeros yields 3, the earliest hit.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    // movemask gathers the top bit of each byte, which is set exactly for 0x80 and above, so the
    // chunk itself serves as the test.
    if (stop_high) mask |= static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  // Must apply the same tests as the vector loop, since it finishes the tail there and does the
  // whole scan where SSE2 is absent.
  for (; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20 || (stop_high && c >= 0x80)) break;
    if (html && (c == '<' || c == '>' || c == '&')) break;
  }
  return i;
}

// Encodes one code point in one to four bytes: 0x20AC, for example, becomes E2 82 AC. Surrogates
// are not checked here; ReadString sorts them out first.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// A strict JSON reader whose strings carry bytes: the general-purpose parser refuses lone
// surrogates, and is slow on the multi-megabyte texts that file imports send.
class ByteJsonReader {
 public:
  // Keeps only a view, so the text must outlive the reader. A reader serves one Read, as the
  // position is not reset.
  explicit ByteJsonReader(std::string_view text) : text_(text) {}

  Result<Json> Read() {
    Json value;
    SkipSpace();
    if (!ReadValue(value, 0)) return Failure();
    SkipSpace();
    // Exactly one value is allowed, with nothing but white space around it.
    if (pos_ != text_.size()) {
      Fail("unexpected text after the value");
      return Failure();
    }
    return value;
  }

 private:
  // Reports pos_ as it stands, so a method that fails should leave the position at the place worth
  // naming.
  Error Failure() const { return Error{fmt::format("syntax error at byte {}: {}", pos_, error_)}; }
  // Returns false so that callers can record the reason and leave in one statement.
  bool Fail(const char* what) {
    error_ = what;
    return false;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Moves on only after a full match, so a wrong literal is reported at its first byte. compare
  // clips at the end of the text, so a cut-off "tru" simply differs; pos_ itself must not lie past
  // the end.
  bool Consume(std::string_view word) {
    if (text_.compare(pos_, word.size(), word) != 0) return false;
    pos_ += word.size();
    return true;
  }

  // Expects white space to be skipped already and leaves pos_ just after the value. On failure out
  // may hold a partial value, which Read discards.
  bool ReadValue(Json& out, int depth) {
    if (depth > kMaxDepth) return Fail("nesting is too deep");
    if (pos_ >= text_.size()) return Fail("unexpected end of text");
    switch (text_[pos_]) {
      case '{':
        return ReadObject(out, depth);
      case '[':
        return ReadArray(out, depth);
      case '"': {
        std::string text;
        if (!ReadString(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        out = true;
        return Consume("true") || Fail("invalid literal");
      case 'f':
        out = false;
        return Consume("false") || Fail("invalid literal");
      case 'n':
        out = nullptr;
        return Consume("null") || Fail("invalid literal");
      // Whatever starts no other kind of value lands here too, so a stray character is reported by
      // ReadNumber as an invalid value.
      default:
        return ReadNumber(out);
    }
  }

  // Called with pos_ on the opening brace. The empty object is handled ahead of the loop, so after
  // a comma a member name is required and {"a":1,} is refused.
  bool ReadObject(Json& out, int depth) {
    ++pos_;
    out = Json::object();
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a member name");
      std::string key;
      if (!ReadString(key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':'");
      ++pos_;
      SkipSpace();
      Json item;
      if (!ReadValue(item, depth + 1)) return false;
      // A repeated name overwrites the earlier member, so the last one wins.
      out[std::move(key)] = std::move(item);
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return Fail("expected ',' or '}'");
    }
  }

  // Follows the same pattern as ReadObject: after a comma a value must come, so [1,] fails in
  // ReadValue at the closing bracket.
  bool ReadArray(Json& out, int depth) {
    ++pos_;
    out = Json::array();
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      SkipSpace();
      Json item;
      if (!ReadValue(item, depth + 1)) return false;
      out.push_back(std::move(item));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return Fail("expected ',' or ']'");
    }
  }

  // Reads four hex digits, giving 0 to 0xFFFF. Returns -1 without moving pos_ when fewer than four
  // characters are left or one is not a digit.
  long ReadHex4() {
    if (pos_ + 4 > text_.size()) return -1;
    long value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int digit = HexValue(text_[pos_ + k]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    pos_ += 4;
    return value;
  }

  // Alternates between copying a plain run and handling the byte that ended it. Bytes of 0x80 and
  // above are part of the run and are copied unchecked, so raw bytes in the input pass through as
  // they are.
  bool ReadString(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      std::size_t run = FindSpecial(text_, pos_, false, false);
      out.append(text_.data() + pos_, run - pos_);
      pos_ = run;
      if (pos_ >= text_.size()) return Fail("unterminated string");
      char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c != '\\') return Fail("control character in string");
      if (++pos_ >= text_.size()) return Fail("unterminated string");
      char escape = text_[pos_++];
      switch (escape) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          long unit = ReadHex4();
          if (unit < 0) return Fail("invalid \\u escape");
          if (unit >= 0xD800 && unit <= 0xDBFF && text_.compare(pos_, 2, "\\u") == 0) {
            std::size_t before = pos_;
            pos_ += 2;
            long low = ReadHex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            pos_ = before;  // not a pair: the next escape stands on its own
          }
          if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit & 0xFF));  // a raw byte
          } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);  // a lone surrogate that stands for no byte
          } else {
            AppendUtf8(out, static_cast<std::uint32_t>(unit));
          }
          break;
        }
        default:
          return Fail("invalid escape");
      }
    }
  }

  // Checks the JSON grammar by hand first and converts the accepted span afterwards, because
  // from_chars takes forms that JSON forbids.
  bool ReadNumber(Json& out) {
    std::size_t start = pos_;
    auto digits = [&] {
      std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    bool negative = pos_ < text_.size() && text_[pos_] == '-';
    if (negative) ++pos_;
    // A leading zero stands alone: for 01 only the 0 is taken, and the caller then refuses the 1.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return Fail("invalid value");
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      integral = false;
      if (!digits()) return Fail("invalid number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      integral = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return Fail("invalid number");
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // Whole numbers stay exact in 64 bits, where a double would round 9007199254740993. One that
    // does not fit, such as 18446744073709551616, falls through and is stored as a double.
    if (integral) {
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) {
          out = value;
          return true;
        }
      }
    }
    double value = 0;
    auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) {
      return Fail("invalid number");
    }
    out = value;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

// A template because Json and ordered_json are separate types. Strings must not go through dump(),
// which throws on invalid UTF-8; the other leaves hold no such text and can.
template <typename BasicJson>
void DumpTo(std::string& out, const BasicJson& value) {
  AppendJsonTree(
      out, value, [](std::string& to, const std::string& name) { AppendJsonString(to, name); },
      [](std::string& to, const BasicJson& leaf) {
        if (leaf.is_string()) {
          AppendJsonString(to, leaf.template get_ref<const std::string&>());
        } else {
          to.append(leaf.dump());
        }
      });
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonStringStyle style) {
  const bool html = style == JsonStringStyle::kHtmlSafe;
  // "\u00XX" for a control character, "\udcXX" for a byte that is not part of valid UTF-8.
  auto append_escape = [&out](const char* lead, unsigned char b) {
    out.append(lead);
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0xF]);
  };
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    // Also stops at high bytes, as each of them has to be checked for being part of valid UTF-8.
    std::size_t run = FindSpecial(text, i, true, html);
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= text.size()) break;
    auto b = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    switch (b) {
      case '"':
        escape = "\\\"";
        break;
      case '\\':
        escape = "\\\\";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\r':
        escape = "\\r";
        break;
      case '\t':
        escape = "\\t";
        break;
      case '\b':
        escape = "\\b";
        break;
      case '\f':
        escape = "\\f";
        break;
      case '<':  // met only when html
        escape = "\\u003c";
        break;
      case '>':  // met only when html
        escape = "\\u003e";
        break;
      case '&':  // met only when html
        escape = "\\u0026";
        break;
      default:
        break;
    }
    if (escape != nullptr) {
      out.append(escape);
      ++i;
      continue;
    }
    if (b < 0x20) {
      append_escape("\\u00", b);
      ++i;
      continue;
    }
    size_t length = Utf8SequenceLength(text.substr(i));
    if (length == 0) {
      append_escape("\\udc", b);
      ++i;
    } else if (html && length == 3 && b == 0xE2 &&
               static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      // U+2028 and U+2029 end lines in JavaScript source.
      out.append(static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  out.push_back('"');
}

// Turns "[json.exception.type_error.302] type must be string" into "type must be string". Text
// without the prefix, or without its closing bracket and space, is returned whole.
std::string JsonErrorText(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    if (auto end = what.find("] "); end != std::string_view::npos) {
      return std::string(what.substr(end + 2));
    }
  }
  return std::string(what);
}

Result<Json> ParseByteJson(std::string_view text) {
  return ByteJsonReader(text).Read();
}

std::string DumpByteJson(const Json& value) {
  std::string out;
  DumpTo(out, value);
  return out;
}

std::string DumpByteJson(const nlohmann::ordered_json& value) {
  std::string out;
  DumpTo(out, value);
  return out;
}

}  // namespace pellory
