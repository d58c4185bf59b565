// The atomic export writer: the target holds its old content or the whole new one, never a
// part, and no temporary file is left behind.
#include "service/transfer/export_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "file_text.h"
#include "temp_dir.h"

namespace pellory::transfer {
namespace {
namespace fs = std::filesystem;
using testing::Slurp;

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void Spit(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Names in the folder other than `keep`: leftovers of a write.
std::vector<std::string> Others(const fs::path& folder, const std::string& keep) {
  // Looks only at the folder itself, not below it. A folder that cannot be read throws, so a test
  // cannot take it for an empty one.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  }
  return names;
}

// The text is moved into the callback, which can therefore outlive the caller's argument. The
// status of the single Write becomes the status of the whole content.
ExportContent Text(std::string text) {
  return [text = std::move(text)](ExportSink& sink) { return sink.Write(text); };
}

TEST(ExportFile, WritesNewFileAndReplacesOldKeepingItsMode) {
  testing::TempDir temp;
  fs::path target = temp.path() / "dump.sql";
  ASSERT_TRUE(WriteExportFile({}, target.string(), Text("first")).ok());
  EXPECT_EQ(Slurp(target), "first");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new file is private";

  // The mode must differ from the 0600 of a new file, or the last check could not tell a kept mode
  // from a fresh one.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  std::string big(3 * ExportSink::kBufferSize + 17, 'x');  // several buffer flushes
  ASSERT_TRUE(WriteExportFile({}, target.string(), Text(big)).ok());
  EXPECT_EQ(Slurp(target), big);

  // Many uneven pieces past two early write-out steps arrive whole and in order.
  std::string expected;
  ASSERT_TRUE(WriteExportFile({}, target.string(), [&](ExportSink& sink) {
                while (expected.size() < 2 * ExportSink::kWritebackStep + 4321) {
                  // Each piece starts with its own offset, so a lost or swapped piece changes the
                  // text: at size 0 it is "0;", at size 2 it is "2;cc", at size 6 it is "6;" and
                  // six times g.
                  std::string piece =
                      std::to_string(expected.size()) + ";" +
                      std::string(expected.size() % 997, 'a' + expected.size() % 26);
                  expected += piece;
                  if (Status s = sink.Write(piece); !s.ok()) return s;
                }
                return Ok();
              }).ok());
  // A plain comparison keeps a mismatch from printing both long texts.
  EXPECT_TRUE(Slurp(target) == expected);
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_TRUE(Others(temp.path(), "dump.sql").empty());
}

TEST(ExportFile, FailuresLeaveTargetAndNoTemporaryFile) {
  testing::TempDir temp;
  fs::path target = temp.path() / "out.csv";
  Spit(target, "old");

  // Fails after the sink has accepted some bytes, so there is partial output to discard. The
  // writer has to hand back this very error.
  auto failing = [](ExportSink& sink) -> Status {
    if (Status s = sink.Write("partial"); !s.ok()) return s;
    return Error{"row source broke"};
  };
  Status failed = WriteExportFile({}, target.string(), failing);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "row source broke");

  std::stop_source source;
  auto cancel_midway = [&source](ExportSink& sink) {
    source.request_stop();  // cancelled after the content: checked again before the rename
    return sink.Write("new");
  };
  Status cancelled = WriteExportFile(source.get_token(), target.string(), cancel_midway);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "context canceled");

  // The source is already stopped here, so this call starts out cancelled, unlike the one above.
  Status before = WriteExportFile(source.get_token(), target.string(), Text("never"));
  EXPECT_EQ(before.error().message, "context canceled");

  // One look after three failed writes is enough, as a trace of any of them would still be here.
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_TRUE(Others(temp.path(), "out.csv").empty());
}

TEST(ExportFile, RefusesWhatIsNotAPlainTarget) {
  testing::TempDir temp;
  fs::create_directory(temp.path() / "folder");
  Status onto_folder = WriteExportFile({}, (temp.path() / "folder").string(), Text("x"));
  ASSERT_FALSE(onto_folder.ok());
  EXPECT_EQ(onto_folder.error().message, "export destination is not a regular file");
  EXPECT_TRUE(fs::is_directory(temp.path() / "folder"));

  Status empty = WriteExportFile({}, "", Text("x"));
  EXPECT_EQ(empty.error().message, "file path is empty");
  Status blank = WriteExportFile({}, " \t ", Text("x"));
  EXPECT_EQ(blank.error().message, "file path is empty");
  Status relative = WriteExportFile({}, "out/a.sql", Text("x"));
  EXPECT_EQ(relative.error().message, "file path must be absolute: out/a.sql");

  // The system's reason is searched for inside the message, because the text around it is not
  // fixed here.
  Status missing_folder = WriteExportFile({}, (temp.path() / "nope" / "a.sql").string(), Text("x"));
  ASSERT_FALSE(missing_folder.ok());
  EXPECT_NE(missing_folder.error().message.find("No such file or directory"), std::string::npos)
      << missing_folder.error().message;
  // This also shows that the absent parent folder "nope" was not created.
  EXPECT_EQ(Others(temp.path(), "folder").size(), 0u);
}

}  // namespace
}  // namespace pellory::transfer
