/*
 * Runs update downloads from a local HTTP server through to the finished file, and checks that an
 * installer is refused unless its signature fits. StartDownload works in the background, so tests
 * wait on the recorded events with Finished and only then read the progress and the files. While
 * it runs, the data sits in a ".part" file, which must be gone at the end whatever the outcome.
 * The install tests make real Ed25519 signatures with TestSigner and pass them to the service
 * through the manifest.
 */
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "service/update/installer_signature.h"
#include "test_http_server.h"
#include "update_test_env.h"
#include "util/crypto.h"

namespace pellory::testing {
namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::pair<std::string, Json>>;

bool HasStatus(const Events& events, const std::string& status) {
  for (const auto& [name, data] : events) {
    // The name is tested first, so only progress events are asked for a status.
    if (name == "update:download-progress" && data["status"] == status) return true;
  }
  return false;
}

// Covers all three ways a download can end, so a test that expects success does not wait in vain
// after an error; it must check the status itself afterwards.
bool Finished(const Events& events) {
  return HasStatus(events, "completed") || HasStatus(events, "error") ||
         HasStatus(events, "canceled");
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
  // string, not as a failure.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StartDownload, StreamsWithProgressEventsIntoTheFinalFile) {
  // Two letters and unequal sizes make a lost, repeated or swapped piece visible when the file is
  // compared with a + b.
  std::string a(100000, 'a'), b(50000, 'b');
  TestHttpServer server([&](const SeenRequest&) {
    CannedResponse r;
    r.pieces = {a, b};
    // The pause is longer than the sampling interval, so a progress sample follows piece 1.
    r.before_piece = [](std::size_t i) {
      // Pieces count from 0, so this holds back the second one while 100000 of 150000 bytes, about
      // 67 percent, have been sent.
      if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };
    return r;
  });
  UpdateEnv env;
  auto service = env.Make("3.4.0", "");
  ASSERT_TRUE(
      service.StartDownload(" " + server.BaseUrl() + "/files/pellory.AppImage?x=1 ", "v3.5.0")
          .ok());
  ASSERT_TRUE(env.events.WaitUntil(Finished));
  auto events = env.events.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().second["status"], "downloading");
  EXPECT_EQ(events.front().second["version"], "3.5.0");
  bool sawMiddle = false;
  for (const auto& [name, data] : events) {
    // The opening event also says "downloading" but has no bytes yet, so it does not count as a
    // sample from the middle.
    if (data["status"] == "downloading" && data["downloaded"].get<std::int64_t>() > 0) {
      sawMiddle = true;
      EXPECT_EQ(data["total"], 150000);
      EXPECT_GT(data["percent"].get<double>(), 0.0);
      EXPECT_LT(data["percent"].get<double>(), 100.0);
      EXPECT_FALSE(data["speedText"].get<std::string>().empty());
    }
  }
  EXPECT_TRUE(sawMiddle);
  auto progress = service.GetDownloadProgress();
  EXPECT_EQ(progress.status, "completed");
  EXPECT_EQ(progress.downloaded, 150000);
  EXPECT_EQ(progress.percent, 100);
  fs::path final = env.dir.path() / "downloads" / "pellory.AppImage";
  EXPECT_EQ(progress.filePath, final.string());
  EXPECT_EQ(ReadFile(final), a + b);
  EXPECT_FALSE(fs::exists(final.string() + ".part"));
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].headers["user-agent"].starts_with("Pellory-Updater/3.4.0 (linux; "));
}

TEST(StartDownload, EndsByLengthRules) {
  struct Case {
    const char* name;
    long long declared;
    bool omit;
    int status;
    std::string finalStatus;
    std::string error;
  };
  // The server sends 3000 bytes each time. With 5000 declared that is an error, and with no length
  // given the end of the stream counts as complete. A 404 fails on its status even though it has a
  // body.
  const Case cases[] = {
      {"short-with-length", 5000, false, 200, "error", "download incomplete: 3000 / 5000 bytes"},
      {"short-without-length", -1, true, 200, "completed", ""},
      {"not-found", -1, false, 404, "error", "server returned HTTP 404"},
  };
  for (const auto& c : cases) {
    TestHttpServer server([&](const SeenRequest&) {
      CannedResponse r;
      r.status = c.status;
      r.pieces = {std::string(3000, 'x')};
      r.declared_length = c.declared;
      r.omit_length = c.omit;
      return r;
    });
    UpdateEnv env;
    auto service = env.Make("3.4.0", "");
    // The case name is the last part of the URL, so it is also the name of the file looked for
    // below.
    ASSERT_TRUE(service.StartDownload(server.BaseUrl() + "/dl/" + c.name, "3.5.0").ok());
    ASSERT_TRUE(env.events.WaitUntil(Finished)) << c.name;
    auto progress = service.GetDownloadProgress();
    EXPECT_EQ(progress.status, c.finalStatus) << c.name;
    EXPECT_EQ(progress.error, c.error) << c.name;
    fs::path final = env.dir.path() / "downloads" / c.name;
    EXPECT_FALSE(fs::exists(final.string() + ".part")) << c.name;
    // The final name may exist only after success, so a file found there is never a broken
    // download.
    EXPECT_EQ(fs::exists(final), c.finalStatus == "completed") << c.name;
  }
}

TEST(StartDownload, NamesTheFileAfterTheVersionWhenThePathHasNone) {
  TestHttpServer server([](const SeenRequest&) { return CannedResponse{200, "data", {}}; });
  UpdateEnv env;
  auto service = env.Make("3.4.0", "");
  // The path ends in a slash and offers no file name, so one is built from the version without its
  // v.
  ASSERT_TRUE(service.StartDownload(server.BaseUrl() + "/releases/", "v3.6.1").ok());
  ASSERT_TRUE(env.events.WaitUntil(Finished));
  fs::path expected = env.dir.path() / "downloads" / "Pellory-3.6.1-installer.exe";
  EXPECT_EQ(service.GetDownloadProgress().filePath, expected.string());
  EXPECT_EQ(ReadFile(expected), "data");
}

TEST(StartDownload, NeedsAUrl) {
  UpdateEnv env;
  auto service = env.Make("3.4.0", "");
  auto started = service.StartDownload("  ", "3.5.0");
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, "empty download url");
  // A refused start must leave the state as it was, not turn it into an error.
  EXPECT_EQ(service.GetDownloadProgress().status, "idle");
}

TEST(CancelDownload, StopsMidwayAndLeavesNoPartialFile) {
  std::promise<void> release;
  // A shared future can be copied, which the server callback needs because it is stored in a
  // std::function-like member and keeps its own copy.
  auto released = release.get_future().share();
  TestHttpServer server([&](const SeenRequest&) {
    CannedResponse r;
    r.pieces = {std::string(40000, 'a'), std::string(40000, 'b')};
    r.before_piece = [released](std::size_t i) {
      // The second piece waits here until the test lets go, so the download cannot finish before
      // it is canceled.
      if (i == 1) released.wait();
    };
    return r;
  });
  UpdateEnv env;
  auto service = env.Make("3.4.0", "");
  ASSERT_TRUE(service.StartDownload(server.BaseUrl() + "/big.bin", "3.5.0").ok());
  fs::path part = env.dir.path() / "downloads" / "big.bin.part";
  // The first piece has been written once the partial file holds it.
  for (int i = 0; i < 3000 && !(fs::exists(part) && fs::file_size(part) > 0); ++i) {
    // 3000 rounds of 10 ms limit the wait to about 30 seconds; the assertion after the loop then
    // reports a file that never came.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(part));
  ASSERT_TRUE(service.CancelDownload().ok());
  // The status changes as soon as the cancel call returns, while the server is still holding the
  // second piece.
  EXPECT_EQ(service.GetDownloadProgress().status, "canceled");
  // This must come after the cancel, or the rest could arrive and complete the download. Without
  // it the server's callback would stay blocked.
  release.set_value();
  // The task ends with its own "canceled" event after removing the partial file.
  ASSERT_TRUE(env.events.WaitUntil([](const Events& events) {
    // Each matching event adds 1, as true converts to 1. Stopping at the first would let the
    // checks below run before the task has removed its file.
    int canceled = 0;
    for (const auto& [name, data] : events) canceled += data["status"] == "canceled";
    return canceled >= 2;
  }));
  EXPECT_EQ(service.GetDownloadProgress().status, "canceled");
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(env.dir.path() / "downloads" / "big.bin"));
}

// An Ed25519 key pair made for the test: Base64 public key and a signer.
struct TestSigner {
  // The deleter is a function pointer, so it has to be given here; a default-made unique_ptr with
  // this type would not compile.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  TestSigner() {
    // A null pointer tells OpenSSL to allocate the key itself. Every TestSigner gets a new pair,
    // so two of them never stand for the same signer.
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY_keygen_init(ctx.get());
    EVP_PKEY_keygen(ctx.get(), &raw);
    key.reset(raw);
  }
  std::string PublicKey() const {
    // An Ed25519 public key is 32 raw bytes. On the call, size gives the room available and comes
    // back as the length written.
    unsigned char bytes[32];
    std::size_t size = sizeof bytes;
    EVP_PKEY_get_raw_public_key(key.get(), bytes, &size);
    return crypto::Base64Encode({reinterpret_cast<char*>(bytes), size});
  }
  std::string Sign(const std::string& message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL requires null here and
    // signs the message in one call.
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
    unsigned char sig[64];
    std::size_t size = sizeof sig;
    EVP_DigestSign(ctx.get(), sig, &size, reinterpret_cast<const unsigned char*>(message.data()),
                   message.size());
    return crypto::Base64Encode({reinterpret_cast<char*>(sig), size});
  }
};

TEST(InstallDownloadedUpdate, RefusesUnlessTheSignatureVerifies) {
  const std::string installer = "#!/bin/sh\nexit 0\n";
  TestSigner signer;
  TestSigner other;
  struct Case {
    const char* name;
    std::string signature;
    std::string publicKey;
    std::string error;
  };
  const std::string prefix = "installer signature check failed: ";
  // Each case spoils one thing: the signing key, the signed content, the signature's presence, the
  // build's key or the encoding. "nokey" carries a good signature, so only the absent key can be
  // the reason.
  const Case cases[] = {
      {"bad", other.Sign(installer), signer.PublicKey(), prefix + "the signature does not match"},
      {"tampered", signer.Sign(installer + "x"), signer.PublicKey(),
       prefix + "the signature does not match"},
      {"missing", "", signer.PublicKey(), prefix + "the update has no signature"},
      {"nokey", signer.Sign(installer), "", prefix + "this build has no update key"},
      {"garbled", "@@@", signer.PublicKey(), prefix + "the signature is malformed"},
  };
  for (const auto& c : cases) {
    // Captured by reference and filled in later, because the document needs the server's address
    // and so the server must exist first. It is set before the first request is made.
    std::string manifest;
    TestHttpServer server([&](const SeenRequest& seen) {
      if (seen.target.starts_with("/manifest")) return CannedResponse{200, manifest, {}};
      return CannedResponse{200, installer, {}};
    });
    Json doc{{"version", "3.5.0"},
             {"downloads", {{"linux", server.BaseUrl() + "/pellory-setup.sh"}}}};
    // Left out entirely when empty, so the "missing" case has no "signatures" entry at all.
    if (!c.signature.empty()) doc["signatures"] = {{"linux", c.signature}};
    manifest = doc.dump();
    UpdateEnv env;
    auto service = env.Make("3.4.0", server.BaseUrl() + "/manifest", c.publicKey);
    ASSERT_TRUE(service.CheckForUpdates(true));
    // Empty arguments mean the URL and version from the last check, so CheckForUpdates has to come
    // first.
    ASSERT_TRUE(service.StartDownload("", "").ok());
    ASSERT_TRUE(env.events.WaitUntil(Finished));
    // A bad signature does not stop the download; it is refused at the install step.
    ASSERT_EQ(service.GetDownloadProgress().status, "completed");
    // An empty path stands for the file just downloaded.
    auto installed = service.InstallDownloadedUpdate("");
    ASSERT_FALSE(installed.ok()) << c.name;
    EXPECT_EQ(installed.error().message, c.error) << c.name;
  }
}

TEST(InstallDownloadedUpdate, NeedsADownloadedFile) {
  UpdateEnv env;
  auto service = env.Make("3.4.0", "");
  // A blank path counts as none given, and with no download to fall back on there is nothing to
  // install.
  auto none = service.InstallDownloadedUpdate(" ");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "no downloaded update found");
  auto shown = service.OpenDownloadedDirectory("");
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error().message, "no downloaded update found");
  // A path given outright is looked up itself, so the error differs from the one for having no
  // download.
  std::string missing = (env.dir.path() / "gone.AppImage").string();
  auto gone = service.InstallDownloadedUpdate(missing);
  ASSERT_FALSE(gone.ok());
  EXPECT_TRUE(gone.error().message.starts_with("downloaded file not found: "))
      << gone.error().message;
}

}  // namespace
}  // namespace pellory::testing

namespace pellory::testing {
namespace {

// Acceptance is tested on the verifier itself; the service tests above cover refusals only.
TEST(VerifyInstallerSignature, AcceptsTheSignedFileOnly) {
  TempDir dir;
  fs::path file = dir.path() / "setup.AppImage";
  std::ofstream(file, std::ios::binary) << "installer bytes";
  TestSigner signer;
  EXPECT_TRUE(
      VerifyInstallerSignature(file.string(), signer.PublicKey(), signer.Sign("installer bytes"))
          .ok());
  // One changed letter in the signed text is enough to fail, though the key is the right one.
  EXPECT_FALSE(
      VerifyInstallerSignature(file.string(), signer.PublicKey(), signer.Sign("installer bytez"))
          .ok());
  // Here the signature fits the file, but the public key belongs to a newly made, different pair.
  EXPECT_FALSE(VerifyInstallerSignature(file.string(), TestSigner().PublicKey(),
                                        signer.Sign("installer bytes"))
                   .ok());
}

}  // namespace
}  // namespace pellory::testing
