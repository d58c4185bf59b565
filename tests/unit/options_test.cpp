/*
 * Checks how arguments become options and which message a bad one gives. The port may follow
 * --port or an equals sign; 0 is accepted, while 70000 is refused because ports end at 65535.
 * Without arguments, browser stays false.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace pellory {
namespace {

TEST(Options, Parsing) {
  auto parsed = ParseOptions({"--browser", "--port", "8123", "--no-open-browser"});
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->browser);
  EXPECT_EQ(parsed->port, 8123);
  EXPECT_FALSE(parsed->open_browser);
  EXPECT_EQ(ParseOptions({"--port=0"})->port, 0);
  EXPECT_FALSE(ParseOptions({})->browser);

  const std::pair<std::vector<std::string>, const char*> errors[] = {
      {{"--port"}, "--port needs a number"},
      {{"--port", "x1"}, "invalid port \"x1\""},
      {{"--port", "70000"}, "invalid port \"70000\""},
      {{"--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const auto& [args, message] : errors) {
    auto result = ParseOptions(args);
    ASSERT_FALSE(result.ok()) << message;
    EXPECT_EQ(result.error().message, message);
  }
}

}  // namespace
}  // namespace pellory
