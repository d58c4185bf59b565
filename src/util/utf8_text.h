#pragma once
// UTF-8 checks shared by cell values, exports, quoting and the byte-transparent JSON text.

#include <cstddef>
#include <string>
#include <string_view>

namespace pellory {

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is not valid there.
std::size_t Utf8SequenceLength(std::string_view text);

bool IsValidUtf8(std::string_view text);

// The longest prefix of at most `limit` bytes that is valid UTF-8, as a length.
std::size_t ValidUtf8PrefixLength(std::string_view text, std::size_t limit);

// `text` with each byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace pellory
