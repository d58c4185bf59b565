#pragma once
// White space as Unicode counts it: the ASCII blanks, NEL, no-break space and the Zs, Zl and Zp
// separators, read from UTF-8.

#include <cstddef>
#include <string_view>

namespace pellory {

// Byte length of the white-space character starting at `pos`, or 0 when there is none.
std::size_t SpaceLengthAt(std::string_view text, std::size_t pos);

// `text` without leading and trailing white space.
std::string_view TrimSpace(std::string_view text);
// `text` without leading white space.
std::string_view TrimLeftSpace(std::string_view text);

}  // namespace pellory
