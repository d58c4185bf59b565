/*
 * These tests run the update service against a local HTTP server and compare the returned info, or
 * the error text, with what each manifest should give. ManifestServer serves one replaceable
 * document and keeps a log of requests, so a test can tell a fresh fetch from a cached answer.
 * UpdateEnv supplies the storage, the event sink and the clock that the service works with, and
 * moving nowMs forward ages the cache without waiting. The later tests cover stored settings, the
 * refusal of download URLs by scheme, and the event sent after startup.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "test_http_server.h"
#include "update_test_env.h"
#include "util/platform.h"

namespace pellory::testing {
namespace {

// A manifest server whose document the test can replace between checks.
struct ManifestServer {
  // Guards `response`, which both the request handler and Set touch.
  std::mutex mutex;
  CannedResponse response;
  // Declared last so that `mutex` and `response` exist before a request can arrive and outlive the
  // server on destruction. The handler captures `this`, so the struct has to stay at one address.
  TestHttpServer server{[this](const SeenRequest&) {
    std::lock_guard lock(mutex);
    // The copy is made before the lock is released, so a concurrent Set cannot change a reply
    // halfway.
    return response;
  }};
  // Affects later requests only. The server's request log is kept, so counts add up across calls
  // to Set.
  void Set(int status, std::string body) {
    std::lock_guard lock(mutex);
    response = CannedResponse{status, std::move(body), {}};
  }
  std::string Url() const { return server.BaseUrl() + "/manifest.json"; }
};

// The manifest says "v3.5.0" and the result must say "3.5.0", so the leading v is dropped. The
// fixed `_t` value holds because the time comes from the test environment, not the system clock.
TEST(CheckForUpdates, SendsTheUpdaterHeadersAndACacheBuster) {
  ManifestServer ms;
  ms.Set(200,
         R"({"version":"v3.5.0","published_at":"2026-01-02","downloads":{"linux":"https://d/x"}})");
  UpdateEnv env;
  auto service = env.Make("3.4.0", ms.Url());
  auto info = service.CheckForUpdates(true);
  ASSERT_TRUE(info) << info.error().message;
  auto seen = ms.server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/manifest.json?_t=1700000000");
  EXPECT_EQ(seen[0].headers["user-agent"],
            fmt::format("Pellory-Updater/3.4.0 (linux; {})", ArchitectureName()));
  EXPECT_EQ(seen[0].headers["cache-control"], "no-cache");
  EXPECT_EQ(seen[0].headers["pragma"], "no-cache");
  EXPECT_EQ(info->currentVersion, "3.4.0");
  EXPECT_EQ(info->latestVersion, "3.5.0");
  EXPECT_TRUE(info->updateAvailable);
  EXPECT_EQ(info->publishedAt, "2026-01-02");
  EXPECT_EQ(info->platform, "linux");
  EXPECT_EQ(info->downloadURL, "https://d/x");
  // The manifest names no release page, so this address is the fallback.
  EXPECT_EQ(info->releasePageURL, "https://pellory.example/");
}

// One service handles all cases in turn, and each check is forced so that no answer can come from
// the cache.
TEST(CheckForUpdates, ReportsBadManifestsWithTheirUrl) {
  ManifestServer ms;
  UpdateEnv env;
  auto service = env.Make("3.4.0", ms.Url());
  // Errors quote the address as requested, with the cache buster included.
  std::string url = ms.Url() + "?_t=1700000000";
  struct Case {
    int status;
    const char* body;
    std::string expected;
  };
  // The 404 case has a body that parses, so its message shows that the status is judged before the
  // content. An empty version and an absent one give the same error.
  const Case cases[] = {
      {404, "{}", "unexpected status 404 from " + url},
      {200, "{not json", "failed to parse manifest from " + url + ": "},
      {200, R"({"version":""})", "invalid manifest from " + url + ": missing version"},
      {200, R"({"tag":"x"})", "invalid manifest from " + url + ": missing version"},
  };
  for (const auto& c : cases) {
    ms.Set(c.status, c.body);
    auto info = service.CheckForUpdates(true);
    ASSERT_FALSE(info) << c.body;
    // Only the start is compared, because the parser's own wording follows the colon in the "{not
    // json" case.
    EXPECT_TRUE(info.error().message.starts_with(c.expected)) << info.error().message;
  }
}

TEST(CheckForUpdates, ABuildWithoutAManifestSaysSo) {
  UpdateEnv env;
  // A URL of blanks alone counts as no URL.
  for (const char* url : {"", "  "}) {
    auto service = env.Make("3.4.0", url);
    for (bool force : {true, false}) {
      auto info = service.CheckForUpdates(force);
      ASSERT_FALSE(info) << url;
      EXPECT_EQ(info.error().message, "Updates are not configured for this build");
    }
  }
}

TEST(CheckForUpdates, RefusesAManifestOverOneMebibyte) {
  ManifestServer ms;
  // The body is complete JSON of 1,048,576 + 34 bytes, so it would parse if read whole. Only the
  // size limit can make this check fail, and it surfaces as a parse error.
  ms.Set(200, R"({"version":"3.5.0","changelog":")" + std::string(1024 * 1024, 'x') + "\"}");
  UpdateEnv env;
  auto service = env.Make("3.4.0", ms.Url());
  auto info = service.CheckForUpdates(true);
  ASSERT_FALSE(info);
  EXPECT_TRUE(info.error().message.starts_with("failed to parse manifest from "));
}

TEST(CheckForUpdates, CachesForThirtyMinutesUnlessForced) {
  ManifestServer ms;
  ms.Set(200, R"({"version":"3.5.0"})");
  UpdateEnv env;
  auto service = env.Make("3.4.0", ms.Url());
  // Fills the cache. The 30 minutes count from this moment.
  ASSERT_TRUE(service.CheckForUpdates(false));
  ms.Set(200, R"({"version":"3.6.0"})");
  // Ignoring 3.6.0 while 3.5.0 is cached must not disturb the cached answer. It matters only once
  // 3.6.0 is fetched below.
  ASSERT_TRUE(service.IgnoreVersion("3.6.0").ok());
  env.nowMs += 29 * 60 * 1000;
  auto cached = service.CheckForUpdates(false);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->latestVersion, "3.5.0");
  EXPECT_TRUE(cached->updateAvailable);
  EXPECT_EQ(ms.server.requests().size(), 1u);

  // 29 + 2 = 31 minutes after the first fetch, so the cached answer is now too old.
  env.nowMs += 2 * 60 * 1000;
  auto expired = service.CheckForUpdates(false);
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->latestVersion, "3.6.0");
  // This check is automatic and 3.6.0 is ignored, so the version is reported but not offered.
  EXPECT_FALSE(expired->updateAvailable);

  ms.Set(200, R"({"version":"3.7.0"})");
  auto forced = service.CheckForUpdates(true);
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->latestVersion, "3.7.0");
  EXPECT_EQ(service.CheckForUpdates(false)->latestVersion, "3.7.0");  // the forced one refreshed it
  // The first, the expired and the forced check each fetched once; the two answered from the cache
  // added nothing.
  EXPECT_EQ(ms.server.requests().size(), 3u);
}

TEST(CheckForUpdates, IgnoredVersionHidesOnlyAutomaticChecks) {
  struct Case {
    const char* latest;
    bool force;
    bool available;
  };
  // The ignored version is matched exactly: 3.5.0 is hidden, while 3.5.1 is offered even to an
  // automatic check.
  const Case cases[] = {{"3.5.0", false, false},
                        {"3.5.0", true, true},
                        {"3.5.1", false, true},
                        {"v3.5.1", true, true}};
  for (const auto& c : cases) {
    ManifestServer ms;
    // Doubled braces are fmt's escape for literal ones, giving {"version":"3.5.0"} for the first
    // case.
    ms.Set(200, fmt::format(R"({{"version":"{}"}})", c.latest));
    UpdateEnv env;
    auto service = env.Make("3.4.0", ms.Url());
    // Given with a v while the manifest has none, so the two match only after the prefix is
    // removed.
    ASSERT_TRUE(service.IgnoreVersion("v3.5.0").ok());
    auto info = service.CheckForUpdates(c.force);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->updateAvailable, c.available) << c.latest << " force=" << c.force;
  }
}

TEST(CheckForUpdates, ChoosesChangelogAndDownload) {
  struct Case {
    const char* manifest;
    const char* changelog;
    const char* download;
  };
  // A non-blank `changelog` wins and is trimmed; otherwise `changelogs` is searched by language,
  // skipping empty texts. The cases put zh before en, en before en-US, and en-US before de. A
  // missing or empty linux download falls back to the release page, even when other platforms have
  // one.
  const Case cases[] = {
      {R"({"version":"3.5.0","changelog":"  notes \n","changelogs":{"en":"en"}})", "notes",
       "https://pellory.example/"},
      {R"({"version":"3.5.0","changelog":" ","changelogs":{"en":"english","en-US":"us"}})",
       "english", "https://pellory.example/"},
      {R"({"version":"3.5.0","changelogs":{"zh-CN":"","en-US":"us","de":"de"}})", "us",
       "https://pellory.example/"},
      {R"({"version":"3.5.0","changelogs":{"zh-CN":"zh","en":"en"}})", "zh",
       "https://pellory.example/"},
      {R"({"version":"3.5.0","downloads":{"linux":"https://d/p.AppImage","win":"https://d/w"}})",
       "", "https://d/p.AppImage"},
      {R"({"version":"3.5.0","downloads":{"windows":"https://d/w","darwin":"https://d/m"}})", "",
       "https://pellory.example/"},
      {R"({"version":"3.5.0","downloads":{"linux":""}})", "", "https://pellory.example/"},
  };
  for (const auto& c : cases) {
    ManifestServer ms;
    ms.Set(200, c.manifest);
    UpdateEnv env;
    auto service = env.Make("3.4.0", ms.Url());
    auto info = service.CheckForUpdates(true);
    ASSERT_TRUE(info) << c.manifest;
    EXPECT_EQ(info->changelog, c.changelog) << c.manifest;
    EXPECT_EQ(info->downloadURL, c.download) << c.manifest;
  }
}

TEST(UpdateSettings, AreKeptInTheStore) {
  UpdateEnv env;
  {
    auto service = env.Make("3.4.0", "http://127.0.0.1:9/");
    EXPECT_TRUE(service.GetAutoCheck());
    EXPECT_EQ(service.GetIgnoredVersion(), "");
    ASSERT_TRUE(service.SetAutoCheck(false).ok());
    ASSERT_TRUE(service.IgnoreVersion("v3.9.1").ok());
    // Saving one setting again after the other was stored shows that a save does not drop the
    // ignored version.
    ASSERT_TRUE(service.SetAutoCheck(false).ok());
  }
  // A new service on the same storage must read back what the first one wrote.
  auto service = env.Make("3.4.0", "http://127.0.0.1:9/");
  EXPECT_FALSE(service.GetAutoCheck());
  EXPECT_EQ(service.GetIgnoredVersion(), "3.9.1");
  Json stored;
  ASSERT_TRUE(env.storage.LoadData("update_settings.json", stored).ok());
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(stored, (Json{{"autoCheck", false}, {"ignoredVersion", "3.9.1"}}));
}

TEST(UpdateSettings, UnreadableRecordGivesDefaults) {
  UpdateEnv env;
  // Truncated JSON: the getters must fall back to their defaults instead of failing.
  ASSERT_TRUE(env.storage.SaveJSON("update_settings.json", "[1,2").ok());
  auto service = env.Make("3.4.0", "http://127.0.0.1:9/");
  EXPECT_TRUE(service.GetAutoCheck());
  EXPECT_EQ(service.GetIgnoredVersion(), "");
}

TEST(OpenDownloadURL, RefusesOtherSchemes) {
  UpdateEnv env;
  auto service = env.Make("3.4.0", "http://127.0.0.1:9/");
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/y"}) {
    auto opened = service.OpenDownloadURL(url);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, fmt::format("invalid download URL: {}", url));
  }
}

}  // namespace
}  // namespace pellory::testing

namespace pellory::testing {
namespace {

TEST(ServiceStartup, AnnouncesAnAvailableUpdate) {
  ManifestServer ms;
  ms.Set(200, R"({"version":"3.5.0","changelog":"new"})");
  UpdateEnv env;
  UpdateService::Options options;
  options.manifestUrl = ms.Url();
  options.startupDelay = std::chrono::milliseconds(0);
  // Declared after `env`, so it is destroyed first, while the storage and event sink it was given
  // still exist.
  UpdateService service("3.4.0", &env.storage, env.events.Sink(), options);
  service.ServiceStartup();
  // The announcement arrives asynchronously. Asserting here also keeps events[0] from being read
  // on an empty list.
  ASSERT_TRUE(env.events.WaitUntil([](const auto& events) { return !events.empty(); }));
  auto events = env.events.events();
  EXPECT_EQ(events[0].first, "update:available");
  EXPECT_EQ(events[0].second["latestVersion"], "3.5.0");
  EXPECT_EQ(events[0].second["changelog"], "new");
}

}  // namespace
}  // namespace pellory::testing
