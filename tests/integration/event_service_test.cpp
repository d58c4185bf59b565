/*
 * Runs EventService against a local HTTP server whose handler returns canned replies, and checks
 * both directions of the exchange. Replies are sealed with the same key and IV that the service is
 * given, so a test can predict the decrypted text, and the request body is opened with them in
 * turn. The last test covers a server that is gone.
 */
#include "service/event/event_service.h"

#include <gtest/gtest.h>

#include "test_http_server.h"
#include "util/crypto.h"

namespace pellory {
namespace {

using testing::CannedResponse;
using testing::SeenRequest;
using testing::TestHttpServer;

// 32 bytes select AES-256, and the 16-byte IV below is one AES block; other lengths would not fit
// the cipher.
const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kIv = "fedcba9876543210";

std::string Seal(const std::string& text) {
  return *crypto::AesCbcEncryptBase64(text, kKey, kIv);
}

TEST(EventService, ReplyHandling) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string error;  // empty: success
  };
  // A 2xx body must decrypt unless it is empty, while a non-2xx body that does not decrypt is
  // quoted as trimmed plain text. In "not ciphertext" the blank at index 3 is the first byte
  // outside the base64 alphabet, hence "byte 3". "short" decodes to 5 bytes, not a multiple of the
  // 16-byte block.
  const Case cases[] = {
      {"2xx with sealed reply", 200, "  " + Seal("ok") + "\n", ""},
      {"2xx with empty body", 204, "", ""},
      {"2xx with garbage", 200, "not ciphertext", "illegal base64 data at input byte 3"},
      {"2xx with short ciphertext", 200, crypto::Base64Encode("short"),
       "invalid aes cbc ciphertext length"},
      {"non-2xx with sealed reply", 429, Seal("  slow down  "),
       "event record failed: http 429: slow down"},
      {"non-2xx with garbage", 500, " oops, broken \n",
       "event record failed: http 500: oops, broken"},
      {"non-2xx with empty body", 404, "", "event record failed: http 404: "},
  };
  for (const auto& c : cases) {
    TestHttpServer server([&](const SeenRequest&) { return CannedResponse{c.status, c.body, {}}; });
    EventService service({server.BaseUrl(), kKey, kIv});
    Status sent = service.Record("app_open");
    if (c.error.empty()) {
      EXPECT_TRUE(sent.ok()) << c.name << ": " << sent.error().message;
    } else {
      ASSERT_FALSE(sent.ok()) << c.name;
      EXPECT_EQ(sent.error().message, c.error) << c.name;
    }
  }
}

TEST(EventService, SendsTheSealedEventWithOnlyItsContentType) {
  TestHttpServer server([](const SeenRequest&) { return CannedResponse{200, "", {}}; });
  EventService service({server.BaseUrl(), kKey, kIv});
  ASSERT_TRUE(service.Record("app_active").ok());
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const SeenRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1/event/record");
  EXPECT_EQ(request.headers.at("content-type"), "text/plain; charset=utf-8");
  EXPECT_FALSE(request.headers.contains("user-agent"));
  EXPECT_FALSE(request.headers.contains("accept"));
  // The comparison is on exact text, so key order, spacing and the version string all matter.
  EXPECT_EQ(*crypto::AesCbcDecryptBase64(request.body, kKey, kIv),
            R"({"app_name":"Pellory","event":"app_active","platform":"linux","version":"v3.4.0"})");
}

TEST(EventService, UnreachableEndpointFails) {
  std::string url;
  {
    // This server only supplies a URL that was valid a moment ago.
    TestHttpServer closed([](const SeenRequest&) { return CannedResponse{}; });
    url = closed.BaseUrl();
  }  // nothing listens there any more
  EventService service({url, kKey, kIv});
  Status sent = service.Record("app_open");
  ASSERT_FALSE(sent.ok());
  EXPECT_NE(sent.error().message.find("/v1/event/record"), std::string::npos)
      << sent.error().message;
}

}  // namespace
}  // namespace pellory
