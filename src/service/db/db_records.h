/*
 * Plain records for the metadata listings, each paired with a ContractRecord overload that ties
 * JSON key names to members. The overload is chosen by the type of its pointer argument, and the
 * pointer itself is never read. ForeignKey is the driver's own type under an alias, so its
 * overload and its to_json sit in pellory::driver, where argument-dependent lookup can find them.
 */
#pragma once
// Records of the metadata listings as they cross the bridge.

#include <string>
#include <vector>

#include "driver/driver.h"
#include "service/records/record.h"
#include "util/json_text.h"

namespace pellory {

struct DBObject {
  std::string database;
  std::string schema;  // optional; always empty for MySQL
  std::string name;
  std::string kind;

  bool operator==(const DBObject&) const = default;
};

// The unnamed parameter only selects the overload, so a null `const DBObject*` is enough to ask
// for the description.
constexpr auto ContractRecord(const DBObject*) {
  using R = DBObject;
  // The quoted key is the name outside C++ and is independent of the member. Renaming a member
  // leaves the key as it is, while editing the string changes what the pages see.
  return records::Describe<R>("DBObject", records::Key("database", &R::database),
                              records::OptionalKey("schema", &R::schema),
                              records::Key("name", &R::name), records::Key("kind", &R::kind));
}

// How a session's connections are encrypted; both empty when they are not.
struct SessionTls {
  std::string tlsVersion;  // optional; "TLSv1.3"
  std::string tlsCipher;   // optional

  bool operator==(const SessionTls&) const = default;
};

constexpr auto ContractRecord(const SessionTls*) {
  using R = SessionTls;
  // Both keys are optional because an unencrypted session has neither value.
  return records::Describe<R>("SessionTls", records::OptionalKey("tlsVersion", &R::tlsVersion),
                              records::OptionalKey("tlsCipher", &R::tlsCipher));
}

// What the connection dialog's test found.
struct ConnectionTestResult {
  std::vector<std::string> databases;
  std::string tlsVersion;  // optional
  std::string tlsCipher;   // optional

  bool operator==(const ConnectionTestResult&) const = default;
};

constexpr auto ContractRecord(const ConnectionTestResult*) {
  using R = ConnectionTestResult;
  // `databases` is a plain key, while the two TLS keys are optional, as in SessionTls: a test can
  // succeed over an unencrypted log-in.
  return records::Describe<R>("ConnectionTestResult", records::Key("databases", &R::databases),
                              records::OptionalKey("tlsVersion", &R::tlsVersion),
                              records::OptionalKey("tlsCipher", &R::tlsCipher));
}

using ForeignKey = driver::ForeignKey;

}  // namespace pellory

namespace pellory::driver {

constexpr auto ContractRecord(const ForeignKey*) {
  using R = ForeignKey;
  // The first `database`, `table` and `column` are the side that holds the key; the `referenced`
  // members are the side it points to.
  return records::Describe<R>("ForeignKey", records::Key("name", &R::name),
                              records::Key("database", &R::database),
                              records::Key("table", &R::table), records::Key("column", &R::column),
                              records::Key("referencedDb", &R::referencedDb),
                              records::Key("referencedTable", &R::referencedTable),
                              records::Key("referencedColumn", &R::referencedColumn));
}
// Forwards to the records writer, so no second list of keys has to be kept in step here.
inline void to_json(Json& j, const ForeignKey& k) {
  records::Write(j, k);
}

}  // namespace pellory::driver
