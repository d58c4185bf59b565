#pragma once

#include <cstdint>
#include <string_view>

namespace pellory {

// 32-bit FNV-1a; bridge method IDs are this hash of the qualified method name.
constexpr std::uint32_t Fnv1a32(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace pellory
