#include "util/json_text.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace pellory {
namespace {

// Text arriving from the page: how JSON.stringify writes it, and the bytes it must become.
TEST(ByteJson, DecodesPageTextToBytes) {
  struct Case {
    const char* name;
    std::string json;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain ascii", R"("abc")", "abc"},
      {"lone low surrogates become raw bytes", R"("a\udc80\udcff\uDCC3z")",
       std::string("a\x80\xff\xc3z")},
      {"surrogate pair stays a character", R"("\ud83d\udc80")", "\xF0\x9F\x92\x80"},
      {"raw marker character survives",
       "\"\xEF\xB7\x90"
       "80\"",
       "\xEF\xB7\x90"
       "80"},
      {"escaped marker character survives", R"("\ufdd0zz")", "\xEF\xB7\x90zz"},
      {"lone high surrogate becomes replacement", R"("\ud800x")", "\xEF\xBF\xBDx"},
      {"escaped backslash before u is text", R"("\\udc80")", "\\udc80"},
      {"NUL and quote", R"("\u0000\"")", std::string("\0\"", 2)},
  };
  for (const auto& c : cases) {
    auto parsed = ParseByteJson(c.json);
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().message;
    EXPECT_EQ(parsed->get<std::string>(), c.bytes) << c.name;
  }
}

TEST(ByteJson, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  all +=
      "\xEF\xB7\x90"
      "\xF0\x9F\x92\x80"
      "\xED\xA0\x80"
      "\xC0\xAF";  // marker, emoji, invalid
  Json value = {{"data", all}, {"list", {all, 1, true, nullptr}}, {all, "key with bytes"}};
  std::string text = DumpByteJson(value);
  // What goes on the wire is valid UTF-8, as a WebSocket text frame must be.
  EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
  EXPECT_NE(text.find(R"(\udc80)"), std::string::npos);
  auto back = ParseByteJson(text);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, value);
}

// Strings are scanned sixteen bytes at a time; a character that needs an escape must be found at
// every offset of a block and in the tail after the last whole block.
TEST(ByteJson, EscapesAreFoundAtEveryOffset) {
  const std::pair<std::string, std::string> specials[] = {
      {"\"", R"(\")"},          {"\\", R"(\\)"},
      {"\n", R"(\n)"},          {std::string(1, '\0'), R"(\u0000)"},
      {"\x1f", R"(\u001f)"},    {"\x80", R"(\udc80)"},
      {"\xC3\xA9", "\xC3\xA9"}, {"\x7f", "\x7f"}};
  for (const auto& [raw, escaped] : specials) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text = std::string(at, 'a') + raw + std::string(40 - at, 'b');
      std::string expected =
          "\"" + std::string(at, 'a') + escaped + std::string(40 - at, 'b') + "\"";
      EXPECT_EQ(DumpByteJson(Json(text)), expected) << at;
      auto back = ParseByteJson(expected);
      ASSERT_TRUE(back.ok()) << back.error().message;
      EXPECT_EQ(back->get<std::string>(), text) << at;
    }
  }
  // A raw control character or an unclosed string is refused wherever it stands.
  for (std::size_t at = 0; at < 40; ++at) {
    EXPECT_FALSE(ParseByteJson("\"" + std::string(at, 'a') + "\x01\"").ok()) << at;
    EXPECT_FALSE(ParseByteJson("\"" + std::string(at, 'a')).ok()) << at;
  }
}

TEST(ByteJson, InvalidBytesAreWrittenAsLoneSurrogates) {
  EXPECT_EQ(DumpByteJson(Json(std::string("a\x80\xff"))), R"("a\udc80\udcff")");
  EXPECT_EQ(DumpByteJson(Json(std::string("\xC3\xA9\n"))), "\"\xC3\xA9\\n\"");
  EXPECT_EQ(DumpByteJson(Json{{"b", 1.5}, {"a", nullptr}}), R"({"a":null,"b":1.5})");
}

TEST(ByteJson, MalformedTextIsAnError) {
  for (const char* bad : {"", "{", R"({"a":})", R"("\u12")", "[1,]"}) {
    EXPECT_FALSE(ParseByteJson(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace pellory
