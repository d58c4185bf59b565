/*
 * Checks how the data directory is chosen, how it is created and which permissions it and the
 * store end up with. The tests work on real temporary folders and, through ScopedEnv, on the real
 * environment of the process. The permission test starts a StorageService and then opens the same
 * store directly with SQLite, to see the mode of a journal made beside it.
 */
#include "boot/data_dir.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "service/storage/storage_service.h"
#include "temp_dir.h"

namespace pellory::boot {
namespace {
namespace fs = std::filesystem;

// Sets or clears environment variables for one test and restores them after.
class ScopedEnv {
 public:
  // The old value is copied before the change, since setenv may invalidate the pointer; nullopt
  // records that the name was unset. A null value clears the variable.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // Undone newest first, so a name set twice gets its first value back: going from 1 to 2 to 3
    // saves 1 and 2, then restores 2 and last 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataDir, ResolutionRules) {
  testing::TempDir tmp;
  fs::path withMarker = tmp.path() / "with-marker";
  fs::path markerDir = tmp.path() / "marker-is-dir";
  fs::path withUninstaller = tmp.path() / "with-uninstaller";
  fs::create_directories(withMarker);
  fs::create_directories(markerDir / "portable.pellory");
  fs::create_directories(withUninstaller);
  std::ofstream(withMarker / "portable.pellory").put('x');
  std::ofstream(withUninstaller / "portable.pellory").put('x');
  std::ofstream(withUninstaller / "uninstall.exe").put('x');
  std::string xdg = (tmp.path() / "xdg").string();
  std::string home = (tmp.path() / "home").string();

  struct Case {
    const char* name;
    const char* dataDirEnv;  // nullptr: unset
    const char* xdgEnv;
    fs::path exeDir;
    std::string expected;
  };
  // The cases fix the order: a non-empty PELLORY_DATA_DIR, then a portable marker file with no
  // uninstaller beside it, then XDG_DATA_HOME, then HOME. An empty XDG_DATA_HOME counts as unset.
  const Case cases[] = {
      {"env wins over portable", "/some/where", nullptr, withMarker, "/some/where"},
      {"relative env is used unchanged", "rel/../dir", nullptr, "", "rel/../dir"},
      {"empty env is ignored", "", xdg.c_str(), "", xdg + "/com.pellory.app"},
      {"portable marker file", nullptr, nullptr, withMarker, (withMarker / "data").string()},
      {"marker directory does not count", nullptr, xdg.c_str(), markerDir,
       xdg + "/com.pellory.app"},
      {"marker beside uninstaller", nullptr, xdg.c_str(), withUninstaller,
       xdg + "/com.pellory.app"},
      {"xdg data home", nullptr, xdg.c_str(), "", xdg + "/com.pellory.app"},
      {"home fallback", nullptr, "", "", home + "/.local/share/com.pellory.app"},
  };
  for (const auto& c : cases) {
    // Made inside the loop, so each case is undone before the next one starts.
    ScopedEnv env;
    env.Set("PELLORY_DATA_DIR", c.dataDirEnv);
    env.Set("XDG_DATA_HOME", c.xdgEnv);
    env.Set("HOME", home.c_str());
    EXPECT_EQ(ResolveDataDirFor(c.exeDir.string()), c.expected) << c.name;
  }
}

TEST(DataDir, StorePathAndCreation) {
  testing::TempDir tmp;
  // Neither level exists yet, so the parent has to be created too.
  std::string dir = (tmp.path() / "a" / "b").string();
  EXPECT_EQ(StorageDBPath(dir), dir + "/pellory.db");
  ASSERT_TRUE(EnsureDataDir(dir).ok());
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsureDataDir(dir).ok());  // existing is fine
}

// Gives 0 for a missing path, which then fails the comparison with 0600 or 0700. It does not
// follow links, and the mask keeps the setuid, setgid and sticky bits, so these must be clear as
// well.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// History and saved SQL are private whatever the umask: a new data directory and store, and
// the 0755/0644 ones earlier versions left, end up 0700/0600 once the store has started.
TEST(DataDir, StartMakesTheDataPrivate) {
  // With a umask of 0 nothing is masked from new files, so private modes must come from the code
  // under test. The destructor puts the old mask back even when an ASSERT leaves the test early.
  struct WideUmask {
    mode_t old = ::umask(0);
    ~WideUmask() { ::umask(old); }
  } wide;
  testing::TempDir tmp;
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> before;
  };
  const Case cases[] = {
      {"new", [](const fs::path&) {}},
      {"left open by an earlier version",
       [](const fs::path& dir) {
         { StorageService first(dir.string(), (dir / "keys").string()); }
         // The first service has already been destroyed by its own block, so the modes are widened
         // on a store that it no longer holds open.
         ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
         ASSERT_EQ(::chmod((dir / "pellory.db").c_str(), 0644), 0);
         std::ofstream(dir / "pellory.db-journal");  // empty: not a hot journal, stays
         ASSERT_EQ(::chmod((dir / "pellory.db-journal").c_str(), 0644), 0);
       }},
  };
  for (const auto& c : cases) {
    fs::path dir = tmp.path() / c.name / "data";
    fs::path keys = tmp.path() / c.name / "keys";
    // An ASSERT that fails in here leaves only the lambda; the test itself goes on.
    c.before(dir);
    StorageService store(dir.string(), keys.string());
    EXPECT_EQ(ModeOf(dir), 0700u) << c.name;
    EXPECT_EQ(ModeOf(dir / "pellory.db"), 0600u) << c.name;
    if (fs::exists(dir / "pellory.db-journal")) {
      EXPECT_EQ(ModeOf(dir / "pellory.db-journal"), 0600u) << c.name;
    }
    ASSERT_TRUE(store.SaveData("k", Json("v")).ok()) << c.name;

    // SQLite gives the files it makes beside the store the store's mode: a journal made while
    // a second connection holds a write open is private too.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "pellory.db").c_str(), &raw), SQLITE_OK);
    // Closes the connection on every way out of the loop body, including a failed ASSERT.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    // The DELETE makes SQLite write a rollback journal, and the open transaction keeps that file
    // in place while its mode is read. This relies on the store not using WAL mode, which has no
    // such journal.
    ASSERT_EQ(sqlite3_exec(db.get(), "BEGIN; DELETE FROM app_state;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(fs::exists(dir / "pellory.db-journal")) << c.name;
    EXPECT_EQ(ModeOf(dir / "pellory.db-journal"), 0600u) << c.name;
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

TEST(DataDir, CreationFailureText) {
  testing::TempDir tmp;
  // A path below a regular file fails with "Not a directory" for any user, while a permission
  // error would not stop root.
  fs::path file = tmp.path() / "file";
  std::ofstream(file).put('x');
  std::string dir = (file / "sub").string();
  Status made = EnsureDataDir(dir);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, "create data dir " + dir + ": Not a directory");
}

}  // namespace
}  // namespace pellory::boot
