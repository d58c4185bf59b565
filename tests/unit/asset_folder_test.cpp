/*
 * Builds a small folder tree on disk and asks ReadAssetFromFolder for a table of request paths.
 * Plain files inside the folder give their contents, and the other paths give nullopt.
 */
#include "host/asset_folder.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace pellory {
namespace {
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  // An ofstream does not create missing folders; it would just fail to open.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(AssetFolder, ServesOnlyPlainFilesInsideTheFolder) {
  testing::TempDir temp;
  fs::path dist = temp.path() / "dist";
  WriteFile(dist / "index.html", "page");
  WriteFile(dist / "assets" / "app.js", "code");
  WriteFile(dist / ".hidden", "secret");
  WriteFile(temp.path() / "outside.txt", "outside");
  // The target exists and is readable, so a nullopt must come from where the link leads and not
  // from a missing file.
  fs::create_symlink(temp.path() / "outside.txt", dist / "link.txt");

  struct Case {
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"/", "page"},
      {"/index.html", "page"},
      {"/assets/app.js", "code"},
      {"/assets", std::nullopt},  // a folder
      {"/missing.js", std::nullopt},
      {"/.hidden", std::nullopt},
      {"/../outside.txt", std::nullopt},
      {"/assets/../../outside.txt", std::nullopt},
      {"/link.txt", std::nullopt},  // symlink leading out
      {"index.html", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAssetFromFolder(dist.string(), c.path), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace pellory
