// The download folder must be the user's own before an installer is written to it or started
// from it: real folders, owners and modes, and a real local HTTP server.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "service/update/update_folder.h"
#include "test_http_server.h"
#include "update_test_env.h"

namespace pellory::testing {
namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::pair<std::string, Json>>;

// Any id other than the tester's would do, but the expected ownership message below spells out
// 65534, so the two must change together.
constexpr uid_t kNobody = 65534;

// Passed to WaitUntil. An error also ends the wait, so a failed download shows up in the status
// check that follows instead of running into a timeout.
bool Finished(const Events& events) {
  for (const auto& [name, data] : events) {
    if (data["status"] == "completed" || data["status"] == "error") return true;
  }
  return false;
}

// Uses lstat so that a symbolic link is not followed. The mask drops the file type and keeps the
// permission, set-id and sticky bits: a directory's 040700 becomes 0700. A missing path gives 0,
// which fails the comparisons with 0700.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Each case prepares the folder differently, then starts a download and expects either a refusal
// with the exact reason or a finished file in a folder of mode 0700.
TEST(UpdateFolder, OnlyAPrivateFolderOfOursIsUsed) {
  TestHttpServer server([](const SeenRequest&) { return CannedResponse{200, "installer", {}}; });
  struct Case {
    std::string name;
    std::function<void(const fs::path& folder)> make;  // sets the scene; `folder` is missing
    std::string reason;                                // "" when the download goes ahead
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, ""},
      {"ours with 0755, as earlier versions made it",
       [](const fs::path& f) {
         // The umask trims the mode that create_directory gives, so chmod sets the exact one. With
         // 0755 others can read but not write, and the download tightens the folder to 0700
         // instead of refusing it.
         fs::create_directory(f);
         ::chmod(f.c_str(), 0755);
       },
       ""},
      {"open to everyone",
       [](const fs::path& f) {
         // Unlike 0755, this mode let others write, so the folder is refused rather than
         // tightened, even though it is ours.
         fs::create_directory(f);
         ::chmod(f.c_str(), 0777);
       },
       "its mode is 0777; group and others must have no access"},
      {"group-writable",
       [](const fs::path& f) {
         // Write access for the group alone is enough for a refusal.
         fs::create_directory(f);
         ::chmod(f.c_str(), 0770);
       },
       "its mode is 0770; group and others must have no access"},
      {"another user's",
       [](const fs::path& f) {
         // The mode is the accepted 0700, which leaves the owner as the only ground for refusal.
         fs::create_directory(f);
         ::chmod(f.c_str(), 0700);
         ASSERT_EQ(::chown(f.c_str(), kNobody, kNobody), 0);
       },
       "it belongs to user id 65534, not " + std::to_string(::geteuid())},
      {"a symbolic link to a private folder",
       [](const fs::path& f) {
         // The target is private and ours, so only the link itself can be the reason. A check that
         // followed links would accept this folder.
         fs::create_directory(f.string() + "-real");
         ::chmod((f.string() + "-real").c_str(), 0700);
         fs::create_directory_symlink(f.string() + "-real", f);
       },
       "it is a symbolic link"},
      {"a file", [](const fs::path& f) { std::ofstream(f) << "x"; }, "it is not a directory"},
  };
  for (const auto& c : cases) {
    if (c.name == "another user's" && ::geteuid() != 0) continue;  // chown needs root
    // A new environment for each case gives it its own directory, events and download state.
    UpdateEnv env;
    fs::path folder = env.dir.path() / "pellory-updates";
    c.make(folder);
    // The manifest URL is empty because StartDownload is handed its address directly and needs no
    // earlier check.
    auto service = env.Make("3.4.0", "", "", folder.string());
    Status started = service.StartDownload(server.BaseUrl() + "/setup.AppImage", "3.5.0");
    if (!c.reason.empty()) {
      ASSERT_FALSE(started.ok()) << c.name;
      EXPECT_EQ(started.error().message,
                "update folder " + folder.string() + " is not private: " + c.reason)
          << c.name;
      // The refusal comes back from StartDownload itself and leaves the progress at "idle", so
      // there is no event to wait for.
      EXPECT_EQ(service.GetDownloadProgress().status, "idle") << c.name;
      // This follows links, so in the symbolic link case it also shows that nothing was written to
      // the target.
      EXPECT_FALSE(fs::exists(folder / "setup.AppImage")) << c.name;
      continue;
    }
    ASSERT_TRUE(started.ok()) << c.name << ": " << started.error().message;
    // StartDownload returning ok means only that the download has begun; the outcome arrives as an
    // event.
    ASSERT_TRUE(env.events.WaitUntil(Finished)) << c.name;
    EXPECT_EQ(service.GetDownloadProgress().status, "completed") << c.name;
    // Holds for the folder created by the service and for the one that started out as 0755.
    EXPECT_EQ(ModeOf(folder), 0700u) << c.name;
    EXPECT_TRUE(fs::is_regular_file(folder / "setup.AppImage")) << c.name;
  }
}

// Privacy depends on the parent as well: whoever can write to a directory without the sticky bit
// can rename or replace entries in it, whatever their own modes are.
TEST(UpdateFolder, AFolderOthersCanRenameAboveItIsRefused) {
  TestHttpServer server([](const SeenRequest&) { return CannedResponse{200, "installer", {}}; });
  UpdateEnv env;
  fs::path shared = env.dir.path() / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0777);  // no sticky bit: anyone could swap our folder for theirs
  fs::path folder = shared / "pellory-updates";
  auto service = env.Make("3.4.0", "", "", folder.string());
  Status started = service.StartDownload(server.BaseUrl() + "/setup.AppImage", "3.5.0");
  ASSERT_FALSE(started.ok());
  // The message names the update folder first and then the parent that caused the refusal.
  EXPECT_EQ(started.error().message, "update folder " + folder.string() + " is not private: " +
                                         shared.string() + " can be changed by other users");
  // The parent is judged before the folder is created, so a refusal leaves nothing behind.
  EXPECT_FALSE(fs::exists(folder));

  ::chmod(shared.c_str(), 01777);  // sticky, like /tmp: entries stay their owners'
  // The same service succeeds once the parent's mode changes, so the earlier refusal is not
  // remembered.
  ASSERT_TRUE(service.StartDownload(server.BaseUrl() + "/setup.AppImage", "3.5.0").ok());
  ASSERT_TRUE(env.events.WaitUntil(Finished));
  EXPECT_EQ(service.GetDownloadProgress().status, "completed");
  EXPECT_EQ(ModeOf(folder), 0700u);
}

// A folder that was private when the download finished may not be so at install time, so the
// earlier result is not relied on.
TEST(UpdateFolder, InstallRechecksTheFolder) {
  TestHttpServer server([](const SeenRequest&) { return CannedResponse{200, "installer", {}}; });
  UpdateEnv env;
  auto service = env.Make("3.4.0", "");
  ASSERT_TRUE(service.StartDownload(server.BaseUrl() + "/setup.AppImage", "3.5.0").ok());
  ASSERT_TRUE(env.events.WaitUntil(Finished));
  ASSERT_EQ(service.GetDownloadProgress().status, "completed");
  // The folder that UpdateEnv uses when Make is given none.
  fs::path folder = env.dir.path() / "downloads";
  // StartDownload accepts a folder of ours with 0755 and tightens it. At install time the same
  // mode is an error.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);  // loosened after the download
  Status installed = service.InstallDownloadedUpdate("");
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().message,
            "update folder " + folder.string() +
                " is not private: its mode is 0755; group and others must have no access");
}

// Without a configured folder the download goes to one only this user can have made: the
// session's runtime folder, else a name of this user's in the temporary folder, and when another
// user made that first, a fresh private folder beside it.
TEST(UpdateFolder, TheDefaultFolderIsOneOnlyThisUserCanHaveMade) {
  TempDir root;
  fs::path temp = root.path() / "tmp";
  fs::path runtime = root.path() / "run";
  // Writable by everyone but sticky, as a system temporary folder usually is, so the parent check
  // passes.
  fs::create_directory(temp);
  ::chmod(temp.c_str(), 01777);
  fs::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  // The name ends in the effective user id, so user 1000 gets pellory-updates-1000.
  const fs::path named = temp / ("pellory-updates-" + std::to_string(::geteuid()));

  auto in_runtime = PrepareDefaultDownloadFolder(runtime.c_str(), temp);
  ASSERT_TRUE(in_runtime.ok()) << in_runtime.error().message;
  EXPECT_EQ(*in_runtime, runtime / "pellory-updates");
  EXPECT_EQ(ModeOf(*in_runtime), 0700u);

  // A null, empty or relative runtime path counts as none. The first pass creates the folder and
  // the next two find it there, so reuse of our own folder is covered too. The cast gives the list
  // one element type, since a bare nullptr would stop it from being deduced.
  for (const char* no_runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    auto in_temp = PrepareDefaultDownloadFolder(no_runtime, temp);
    ASSERT_TRUE(in_temp.ok()) << in_temp.error().message;
    EXPECT_EQ(*in_temp, named);
    EXPECT_EQ(ModeOf(named), 0700u);
  }

  // The checks above have already run by now; only the part that needs chown is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
  // The folder is still empty, which remove requires of a directory. It is made again below under
  // another owner.
  fs::remove(named);
  fs::create_directory(named);
  ::chmod(named.c_str(), 0777);
  ASSERT_EQ(::chown(named.c_str(), kNobody, kNobody), 0);
  auto beside = PrepareDefaultDownloadFolder(nullptr, temp);
  ASSERT_TRUE(beside.ok()) << beside.error().message;
  EXPECT_NE(*beside, named);
  EXPECT_EQ(beside->parent_path(), temp);
  // This part runs as root, so the name starts with "pellory-updates-0-" followed by a further
  // suffix.
  EXPECT_TRUE(beside->filename().string().starts_with(named.filename().string() + "-"));
  EXPECT_EQ(ModeOf(*beside), 0700u);
  struct stat info {};
  ASSERT_EQ(::lstat(beside->c_str(), &info), 0);
  // The mode alone does not show whose folder it is, so the owner is checked as well.
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(ModeOf(named), 0777u) << "the other user's folder is left as it was";
}

}  // namespace
}  // namespace pellory::testing
