// Any bytes as JSON text through the bridge's reader. It never throws or crashes; what it accepts
// writes back as valid UTF-8 that reads back to the same value, and writing that again gives the
// same text, so a value crosses the bridge any number of times unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/json_text.h"
#include "util/utf8_text.h"

namespace {

void Require(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "byte JSON invariant broken: %s\ninput: %.*s\n", what,
               static_cast<int>(input.size()), input.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pellory;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = ParseByteJson(input);
  if (!parsed.ok()) {
    Require(!parsed.error().message.empty(), "a refusal without a reason", input);
    return 0;
  }
  std::string written = DumpByteJson(*parsed);
  Require(IsValidUtf8(written), "written text is not valid UTF-8", input);
  auto again = ParseByteJson(written);
  Require(again.ok(), "written text does not read back", input);
  Require(*again == *parsed, "the value changed on the way back", input);
  Require(DumpByteJson(*again) == written, "writing is not stable", input);
  return 0;
}
