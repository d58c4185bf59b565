#include "boot/data_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace pellory::boot {
namespace {
namespace fs = std::filesystem;

// Sets or clears environment variables for one test and restores them after.
class ScopedEnv {
 public:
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
  const Case cases[] = {
      {"env wins over portable", "/some/where", nullptr, withMarker, "/some/where"},
      {"relative env is used unchanged", "rel/../dir", nullptr, "", "rel/../dir"},
      {"empty env is ignored", "", xdg.c_str(), "", xdg + "/com.pellory.app"},
      {"portable marker file", nullptr, nullptr, withMarker, (withMarker / "data").string()},
      {"marker directory does not count", nullptr, xdg.c_str(), markerDir, xdg + "/com.pellory.app"},
      {"marker beside uninstaller", nullptr, xdg.c_str(), withUninstaller, xdg + "/com.pellory.app"},
      {"xdg data home", nullptr, xdg.c_str(), "", xdg + "/com.pellory.app"},
      {"home fallback", nullptr, "", "", home + "/.local/share/com.pellory.app"},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.Set("PELLORY_DATA_DIR", c.dataDirEnv);
    env.Set("XDG_DATA_HOME", c.xdgEnv);
    env.Set("HOME", home.c_str());
    EXPECT_EQ(ResolveDataDirFor(c.exeDir.string()), c.expected) << c.name;
  }
}

TEST(DataDir, StorePathAndCreation) {
  testing::TempDir tmp;
  std::string dir = (tmp.path() / "a" / "b").string();
  EXPECT_EQ(StorageDBPath(dir), dir + "/pellory.db");
  ASSERT_TRUE(EnsureDataDir(dir).ok());
  struct stat info {};
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_TRUE(EnsureDataDir(dir).ok());  // existing is fine
}

TEST(DataDir, CreationFailureText) {
  testing::TempDir tmp;
  fs::path file = tmp.path() / "file";
  std::ofstream(file).put('x');
  std::string dir = (file / "sub").string();
  Status made = EnsureDataDir(dir);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, "create data dir " + dir + ": Not a directory");
}

}  // namespace
}  // namespace pellory::boot
