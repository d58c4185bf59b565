#pragma once
// Records of the metadata listings as they cross the bridge.

#include <string>

#include "driver/driver.h"
#include "util/json_text.h"

namespace pellory {

struct DBObject {
  std::string database;
  std::string schema;  // optional; always empty for MySQL
  std::string name;
  std::string kind;

  bool operator==(const DBObject&) const = default;
};

void to_json(Json& j, const DBObject& o);

using ForeignKey = driver::ForeignKey;

}  // namespace pellory

namespace pellory::driver {
void to_json(Json& j, const ForeignKey& k);
}  // namespace pellory::driver
