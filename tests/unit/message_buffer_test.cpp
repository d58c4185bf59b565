#include "host/message_buffer.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace pellory {
namespace {

std::string Text(const MessageBuffer& buffer) {
  auto data = buffer.data();
  return std::string(static_cast<const char*>(data.data()), data.size());
}

void Append(MessageBuffer& buffer, const std::string& text) {
  auto room = buffer.prepare(text.size());
  std::memcpy(room.data(), text.data(), text.size());
  buffer.commit(text.size());
}

TEST(MessageBuffer, KeepsItsBytesWhileGrowingConsumingAndReleasing) {
  MessageBuffer buffer;
  std::string expected;
  for (int i = 0; i < 12; ++i) {  // grows past several doublings
    std::string piece(std::size_t{1} << i, static_cast<char>('a' + i));
    Append(buffer, piece);
    expected += piece;
  }
  EXPECT_EQ(Text(buffer), expected);

  buffer.consume(5);  // a partial consume keeps the rest, which moves forward on the next growth
  std::string more(buffer.capacity(), 'z');
  Append(buffer, more);
  EXPECT_EQ(Text(buffer), expected.substr(5) + more);

  buffer.commit(100);  // committing more than was prepared adds nothing
  buffer.consume(buffer.size() + 1);
  EXPECT_EQ(buffer.size(), 0u);
  buffer.release();
  EXPECT_EQ(buffer.capacity(), 0u);
  Append(buffer, "after");
  EXPECT_EQ(Text(buffer), "after");
}

}  // namespace
}  // namespace pellory
