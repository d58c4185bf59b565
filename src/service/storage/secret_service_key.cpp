/*
 * Keeps one Base64-encoded key in the Secret Service through libsecret's blocking calls. Both
 * functions give up at once without a configured session bus; otherwise they run the call with a
 * cancellable that a Deadline thread trips when the time is up. A cancelled call comes back as an
 * error, which the caller sees as no answer or a failed store.
 */
#include "service/storage/secret_service_key.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "util/crypto.h"
#include "util/session_bus.h"

namespace pellory::storage {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(3);
constexpr const char* kAttribute = "purpose";
constexpr const char* kPurpose = "connection-passwords";
constexpr const char* kLabel = "Pellory connection password key";

const SecretSchema* KeySchema() {
  // Static because callers get a pointer to it. The entry with the null name ends the attribute
  // list.
  static const SecretSchema schema = {
      "com.pellory.app.PasswordKey",
      SECRET_SCHEMA_NONE,
      {{kAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &schema;
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct SecretFree {
  void operator()(gchar* text) const { secret_password_free(text); }
};

// Cancels `cancellable` when the time limit passes before destruction.
class Deadline {
 public:
  explicit Deadline(GCancellable* cancellable)
      : thread_([cancellable](std::stop_token stop) {
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          // The predicate is constantly false, so a spurious wakeup cannot end the wait; only the
          // time limit or a stop request does.
          wake.wait_for(lock, stop, kTimeLimit, [] { return false; });
          if (!stop.stop_requested()) g_cancellable_cancel(cancellable);
        }) {}

 private:
  std::jthread thread_;  // destruction requests stop and joins
};

}  // namespace

SecretLookup LookupSecretServiceKey() {
  SecretLookup result;
  if (!SessionBusConfigured()) return result;
  std::unique_ptr<GCancellable, ObjectUnref> cancellable(g_cancellable_new());
  GError* raw_error = nullptr;
  std::unique_ptr<gchar, SecretFree> secret;
  {
    // The inner scope joins the timer thread as soon as the call returns, so it cannot outlive the
    // cancellable or hold up the caller for the full limit.
    Deadline deadline(cancellable.get());
    secret.reset(secret_password_lookup_sync(KeySchema(), cancellable.get(), &raw_error, kAttribute,
                                             kPurpose, nullptr));
  }
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (error) return result;
  // No error and no secret means the service works but holds no key, which is what lets the caller
  // store a new one.
  result.answered = true;
  if (secret) {
    auto key = crypto::Base64Decode(secret.get());
    // A stored value that does not decode to 32 bytes is treated as if no key were there.
    if (key && key->size() == 32) result.key = std::move(*key);
  }
  return result;
}

bool StoreSecretServiceKey(const std::string& key) {
  if (!SessionBusConfigured()) return false;
  std::unique_ptr<GCancellable, ObjectUnref> cancellable(g_cancellable_new());
  GError* raw_error = nullptr;
  gboolean stored = FALSE;
  {
    Deadline deadline(cancellable.get());
    // libsecret takes a NUL-terminated string, and raw key bytes may contain a zero.
    std::string encoded = crypto::Base64Encode(key);
    stored =
        secret_password_store_sync(KeySchema(), SECRET_COLLECTION_DEFAULT, kLabel, encoded.c_str(),
                                   cancellable.get(), &raw_error, kAttribute, kPurpose, nullptr);
  }
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  return stored && !error;
}

}  // namespace pellory::storage
