#include "util/json_text.h"

#include <array>
#include <cstdint>

namespace pellory {
namespace {

// Private marker used between the pre-pass and the decoded tree. U+FDD0 is a noncharacter;
// a real occurrence is escaped as marker + "zz" so the mapping stays one-to-one.
constexpr std::string_view kMarker = "\xEF\xB7\x90";
constexpr std::string_view kMarkerEscape = "\\ufdd0";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the four hex digits after "\u" at `pos` (pointing at the backslash); -1 when malformed.
long ReadEscape(std::string_view text, size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
  long value = 0;
  for (size_t i = pos + 2; i < pos + 6; ++i) {
    int digit = HexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// Rewrites lone surrogate escapes (which a strict parser refuses) into marker sequences.
std::string EncodeLoneSurrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool in_string = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out.push_back(c);
      ++i;
      continue;
    }
    if (text.compare(i, kMarker.size(), kMarker) == 0) {
      out.append(kMarker).append("zz");
      i += kMarker.size();
      continue;
    }
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    long unit = ReadEscape(text, i);
    if (unit < 0) {  // ordinary escape such as \" or \n, or malformed (the parser reports it)
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      long low = ReadEscape(text, i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
        continue;
      }
      out.append("\\ufffd");
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      out.append(kMarkerEscape);
      out.push_back(kHexDigits[(unit >> 4) & 0xF]);
      out.push_back(kHexDigits[unit & 0xF]);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out.append("\\ufffd");  // a lone surrogate that stands for no byte
    } else if (unit == 0xFDD0) {
      out.append(kMarkerEscape).append("zz");
    } else {
      out.append(text.substr(i, 6));
    }
    i += 6;
  }
  return out;
}

std::string DecodeMarkers(const std::string& text) {
  if (text.find(kMarker) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, kMarker.size(), kMarker) == 0 && i + kMarker.size() + 2 <= text.size()) {
      char a = text[i + 3];
      char b = text[i + 4];
      if (a == 'z' && b == 'z') {
        out.append(kMarker);
      } else {
        out.push_back(static_cast<char>(HexValue(a) * 16 + HexValue(b)));
      }
      i += kMarker.size() + 2;
      continue;
    }
    out.push_back(text[i++]);
  }
  return out;
}

void DecodeTree(Json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (text.find(kMarker) != std::string::npos) text = DecodeMarkers(text);
  } else if (value.is_array()) {
    for (auto& item : value) DecodeTree(item);
  } else if (value.is_object()) {
    bool keys_marked = false;
    for (auto& [key, item] : value.items()) {
      DecodeTree(item);
      if (key.find(kMarker) != std::string::npos) keys_marked = true;
    }
    if (keys_marked) {
      Json rebuilt = Json::object();
      for (auto& [key, item] : value.items()) rebuilt[DecodeMarkers(key)] = std::move(item);
      value = std::move(rebuilt);
    }
  }
}

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the byte there is not one.
size_t ValidSequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + need >= s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k <= need; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return need + 1;
}

void DumpTo(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      AppendJsonString(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value) {
        if (!first) out.push_back(',');
        first = false;
        DumpTo(out, item);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, key);
        out.push_back(':');
        DumpTo(out, item);
      }
      out.push_back('}');
      return;
    }
    default:
      out.append(value.dump());
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    switch (b) {
      case '"': out.append("\\\""); ++i; continue;
      case '\\': out.append("\\\\"); ++i; continue;
      case '\n': out.append("\\n"); ++i; continue;
      case '\r': out.append("\\r"); ++i; continue;
      case '\t': out.append("\\t"); ++i; continue;
      case '\b': out.append("\\b"); ++i; continue;
      case '\f': out.append("\\f"); ++i; continue;
      default: break;
    }
    if (b < 0x20) {
      out.append("\\u00");
      out.push_back(kHexDigits[b >> 4]);
      out.push_back(kHexDigits[b & 0xF]);
      ++i;
      continue;
    }
    size_t length = ValidSequenceLength(text, i);
    if (length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.append("\\udc");
      out.push_back(kHexDigits[b >> 4]);
      out.push_back(kHexDigits[b & 0xF]);
      ++i;
    }
  }
  out.push_back('"');
}

Result<Json> ParseByteJson(std::string_view text) {
  bool needs_pass = text.find("\\u") != std::string_view::npos ||
                    text.find(kMarker) != std::string_view::npos;
  try {
    if (!needs_pass) return Json::parse(text);
    Json value = Json::parse(EncodeLoneSurrogates(text));
    DecodeTree(value);
    return value;
  } catch (const Json::exception& e) {
    return Error{e.what()};
  }
}

std::string DumpByteJson(const Json& value) {
  std::string out;
  DumpTo(out, value);
  return out;
}

}  // namespace pellory
