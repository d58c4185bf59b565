/*
 * Checks that PasswordProtector turns a password into a marked, encrypted text and back, and how
 * it creates, guards and refuses its key file. Protectors made for the same key directory share
 * nothing but that file, so a second one stands for a later process. The fixture clears the
 * session bus variables first, which sends the key to the file instead of a keyring. The last test
 * covers PasswordKeyDir, which picks the key directory from environment variables.
 */
#include "service/storage/password_protection.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace pellory::storage {
namespace {

namespace fs = std::filesystem;
using pellory::testing::TempDir;

// Keeps data() and keys() as siblings under one temporary directory, because a key directory
// within the data directory is refused.
class Protection : public ::testing::Test {
 protected:
  void SetUp() override { pellory::testing::WithoutSecretService(); }
  fs::path data() const { return tmp_.path() / "data"; }
  fs::path keys() const { return tmp_.path() / "config" / "pellory"; }
  PasswordProtector Make(const fs::path& keyDir) { return PasswordProtector(data(), keyDir); }
  static unsigned Mode(const fs::path& p) {
    struct stat info {};
    ::stat(p.c_str(), &info);
    // Masks off the file type bits so that the result compares directly with values such as 0600.
    return info.st_mode & 0777;
  }
  TempDir tmp_;
};

TEST_F(Protection, RoundTripsThroughAMarkedValue) {
  auto protector = Make(keys());
  // The last sample holds a NUL byte, so its length of 15 is given explicitly; built from the bare
  // literal it would end after 7 bytes.
  for (const std::string& plain :
       std::vector<std::string>{"p4ss", "hunter2", "pässwörd with spaces", std::string(1000, 'x'),
                                std::string("bytes \xFF\x00 inside", 15)}) {
    auto sealed = protector.Protect(plain);
    ASSERT_TRUE(sealed.ok());
    EXPECT_TRUE(sealed->starts_with(kProtectedPrefix));
    EXPECT_FALSE(pellory::testing::Contains(*sealed, plain));
    auto opened = protector.Unprotect(*sealed);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(*opened, plain);
  }
  // A fresh nonce each time: equal passwords do not give equal stored values.
  EXPECT_NE(*protector.Protect("same"), *protector.Protect("same"));
}

TEST_F(Protection, UnmarkedAndEmptyValues) {
  auto protector = Make(keys());
  EXPECT_EQ(*protector.Protect(""), "");
  EXPECT_EQ(*protector.Unprotect(""), "");
  // A value without the prefix comes back unchanged and is not an error.
  EXPECT_EQ(*protector.Unprotect("plain old password"), "plain old password");
  // Holds only while this test protects nothing but the empty string, since the first real
  // password creates the key.
  EXPECT_FALSE(fs::exists(keys() / kPasswordKeyFileName)) << "no key is made until one is needed";
}

TEST_F(Protection, ValuesThatDoNotOpen) {
  auto protector = Make(keys());
  std::string sealed = *protector.Protect("secret");
  std::string flipped = sealed;
  const std::size_t inBody = kProtectedPrefix.size() + 20;
  // Swapping to 'A' or 'B' always changes the character yet stays within the base64 alphabet, so
  // the value still looks well formed and has to fail on its content.
  flipped[inBody] = flipped[inBody] == 'A' ? 'B' : 'A';
  // A different key directory means a different key, so the intact value must not open here.
  auto other = Make(tmp_.path() / "other-account");
  for (const auto& [name, value, by] :
       std::vector<std::tuple<std::string, std::string, PasswordProtector*>>{
           {"tampered", flipped, &protector},
           {"truncated", std::string(kProtectedPrefix) + "AAAA", &protector},
           {"not base64", std::string(kProtectedPrefix) + "***", &protector},
           {"another account's key", sealed, &other}}) {
    EXPECT_FALSE(by->Unprotect(value).ok()) << name;
  }
}

TEST_F(Protection, KeyFileIsPrivateAndShared) {
  // Protecting a value is what creates both the directory and the key file examined below.
  std::string sealed = *Make(keys()).Protect("secret");
  const fs::path file = keys() / kPasswordKeyFileName;
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(Mode(file), 0600u);
  EXPECT_EQ(Mode(keys()), 0700u);
  // A later process with the same key file opens it.
  EXPECT_EQ(*Make(keys()).Unprotect(sealed), "secret");
  // No temporary files are left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(keys()), fs::directory_iterator()), 1);
}

TEST_F(Protection, KeyDirectoryInsideTheDataDirectoryIsRefused) {
  // The data directory itself counts as inside. The third path leads back to it through "." and
  // "..", so the check has to cope with paths that are not in their simplest form.
  for (const fs::path& dir : {data(), data() / "keys", data() / "." / "keys" / ".."}) {
    auto protector = Make(dir);
    auto sealed = protector.Protect("secret");
    ASSERT_FALSE(sealed.ok()) << dir;
    EXPECT_TRUE(pellory::testing::Contains(sealed.error().message, "is inside the data directory"))
        << sealed.error().message;
    // The refusal has to come before any key is written.
    EXPECT_FALSE(fs::exists(dir / kPasswordKeyFileName)) << dir;
  }
}

TEST_F(Protection, DamagedKeyFileIsAnErrorNotAReplacement) {
  fs::create_directories(keys());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the protector reads the file. It does not create directories, hence the call above.
  std::ofstream(keys() / kPasswordKeyFileName) << "short\n";
  auto sealed = Make(keys()).Protect("secret");
  ASSERT_FALSE(sealed.ok());
  EXPECT_TRUE(pellory::testing::Contains(sealed.error().message, "is damaged"))
      << sealed.error().message;
  // Writing a new key over the damaged one would make every value sealed with the old key
  // impossible to open, so the bytes must stay as they were.
  EXPECT_EQ(pellory::testing::ReadBytes(keys() / kPasswordKeyFileName), "short\n");
}

TEST_F(Protection, UnreachableSecretServiceFallsBackToTheKeyFile) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (tmp_.path() / "no-bus").string()).c_str(),
           1);
  auto protector = Make(keys());
  auto sealed = protector.Protect("secret");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Checked only after the variable is cleared, because a failing ASSERT returns at once and would
  // leave the bad address set for later tests.
  ASSERT_TRUE(sealed.ok()) << sealed.error().message;
  EXPECT_TRUE(fs::exists(keys() / kPasswordKeyFileName));
  EXPECT_EQ(*Make(keys()).Unprotect(*sealed), "secret");
}

TEST(PasswordKeyDir, Resolution) {
  struct Case {
    const char* config;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // The first variable is used exactly as given, the second gets "pellory" appended, and HOME gets
  // ".config/pellory". Each row leaves the lower-ranked variables set to show that they are
  // ignored.
  const Case cases[] = {
      {"/tmp/cfg", "/x", "/h", "/tmp/cfg"},
      {nullptr, "/x", "/h", "/x/pellory"},
      {nullptr, nullptr, "/h", "/h/.config/pellory"},
  };
  // A null value removes the variable, which is different from setting it to an empty string.
  auto set = [](const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  const char* saved[] = {std::getenv("PELLORY_CONFIG_DIR"), std::getenv("XDG_CONFIG_HOME"),
                         std::getenv("HOME")};
  // Later setenv calls may invalidate what getenv returned, so the texts are copied. The old
  // pointers are used afterwards only to tell whether a variable was set.
  std::string keep[3];
  for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
  for (const auto& c : cases) {
    set("PELLORY_CONFIG_DIR", c.config);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    // EXPECT lets the loop run on after a mismatch, so the restoring calls below are still
    // reached.
    EXPECT_EQ(PasswordKeyDir(), c.expected);
  }
  set("PELLORY_CONFIG_DIR", saved[0] ? keep[0].c_str() : nullptr);
  set("XDG_CONFIG_HOME", saved[1] ? keep[1].c_str() : nullptr);
  set("HOME", saved[2] ? keep[2].c_str() : nullptr);
}

}  // namespace
}  // namespace pellory::storage
