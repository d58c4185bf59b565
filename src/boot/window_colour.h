#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pellory::boot {

using Rgba = std::array<std::uint8_t, 4>;

inline constexpr Rgba kDarkBackground{0x0F, 0x14, 0x19, 0xFF};
inline constexpr Rgba kLightBackground{0xF6, 0xF9, 0xFB, 0xFF};

// The colour painted behind the page before it loads, from the stored appearance.
Rgba WindowBackgroundColour();
Rgba WindowBackgroundColourFor(const std::string& storePath);

}  // namespace pellory::boot
