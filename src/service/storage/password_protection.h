#pragma once
// Passwords at rest: AES-256-GCM under a per-user key. The key lives in the Secret Service when
// one answers, else in a 0600 key file in the user's config directory, never in the data
// directory, so a copied data directory reveals nothing.
//
// Stored form: kProtectedPrefix + Base64(nonce[12] | ciphertext | tag[16]). A value without the
// prefix is an old plain password and loads as it is.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace pellory::storage {

inline constexpr std::string_view kProtectedPrefix = "pellory-aes256gcm:";

// Where the key file goes: $PELLORY_CONFIG_DIR, else $XDG_CONFIG_HOME/pellory, else
// ~/.config/pellory.
std::string PasswordKeyDir();
inline constexpr const char* kPasswordKeyFileName = "connection-password.key";

class PasswordProtector {
 public:
  // `dataDir` is where the store lives; the key file is never put inside it.
  PasswordProtector(std::string dataDir, std::string keyDir);

  // Empty stays empty. Creates the key on first use.
  Result<std::string> Protect(std::string_view plain);
  // Unmarked text is returned as it is; a marked value no key opens is an error.
  Result<std::string> Unprotect(std::string_view stored);

  // Says once per protector on standard error that some passwords could not be opened.
  void ReportUnreadableOnce();

 private:
  void LoadKeysLocked();
  Result<std::string> PrimaryKeyLocked();
  Status CheckKeyDirLocked() const;

  std::string data_dir_;
  std::string key_dir_;
  std::mutex mutex_;
  bool keys_loaded_ = false;
  bool secret_service_answered_ = false;
  std::vector<std::string> keys_;  // the first one protects; every one is tried to unprotect
  std::atomic<bool> reported_{false};
};

}  // namespace pellory::storage
