#pragma once
// The password key in the desktop's Secret Service (libsecret), with a short time limit: on a
// machine without a session bus or keyring daemon the store must not hang.

#include <optional>
#include <string>

#include "util/result.h"

namespace pellory::storage {

struct SecretLookup {
  bool answered = false;           // the service replied (with or without a key)
  std::optional<std::string> key;  // raw key bytes when one is stored
};

// Looks the key up; never blocks longer than a few seconds.
SecretLookup LookupSecretServiceKey();
// Stores `key` (raw bytes); false when the service refused or did not answer in time.
bool StoreSecretServiceKey(const std::string& key);

}  // namespace pellory::storage
