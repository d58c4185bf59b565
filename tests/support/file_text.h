#pragma once
// A whole file's bytes, for comparing what was written with what was expected.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pellory::testing {

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace pellory::testing
