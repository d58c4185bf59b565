// Cell rendering rules that need no server: truncation and float texts.

#include <gtest/gtest.h>

#include "values/cell_value.h"

namespace pellory::values {
namespace {

TEST(CellValue, TruncatedTextKeepsTheLongestValidPrefix) {
  struct Case {
    std::string bytes;
    std::size_t kept;  // bytes of the prefix
  } cases[] = {
      {std::string(8193, 'a'), 8192},
      {"a" + std::string(8192, '\xFF'), 1},
      {std::string(10000, '\xFF'), 0},
      // A three-byte character across the limit is left out whole.
      {std::string(8191, 'a') + "\xE2\x82\xAC" + "tail", 8191},
      {std::string(8190, 'a') + "\xE2\x82\xAC" + "tail", 8190},
      {std::string(8189, 'a') + "\xE2\x82\xAC" + "tail", 8192},
  };
  for (const auto& tc : cases) {
    std::string want = tc.bytes.substr(0, tc.kept) + "\xE2\x80\xA6 [" +
                       std::to_string(tc.bytes.size()) + " bytes]";
    EXPECT_EQ(TruncatedText(tc.bytes), want) << tc.kept;
  }
}

TEST(CellValue, FloatTexts) {
  struct Case {
    double value;
    int bits;
    const char* text;
  } cases[] = {
      {1.1f, 32, "1.1"},
      {1.1, 64, "1.1"},
      {0, 64, "0"},
      {-3, 64, "-3"},
      {2.5e-7, 64, "2.5e-7"},
      {1e21, 64, "1e+21"},
      {1e20, 64, "100000000000000000000"},
      {1.5e-6, 64, "0.0000015"},
      {3.4028234663852886e38, 32, "3.4028235e+38"},
      {1e-10, 32, "1e-10"},
  };
  for (const auto& tc : cases) EXPECT_EQ(FloatJsonText(tc.value, tc.bits), tc.text) << tc.text;
}

}  // namespace
}  // namespace pellory::values
