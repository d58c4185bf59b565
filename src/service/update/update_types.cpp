/*
 * Converts update settings to and from JSON, taking over a key only when its value has the
 * expected type.
 */
#include "service/update/update_types.h"

namespace pellory {

void to_json(Json& j, const UpdateSettings& s) {
  j = Json{{"autoCheck", s.autoCheck}, {"ignoredVersion", s.ignoredVersion}};
}

void from_json(const Json& j, UpdateSettings& s) {
  // Anything but an object leaves `s` as it was.
  if (!j.is_object()) return;
  if (auto it = j.find("autoCheck"); it != j.end() && it->is_boolean()) s.autoCheck = *it;
  if (auto it = j.find("ignoredVersion"); it != j.end() && it->is_string()) {
    s.ignoredVersion = *it;
  }
}

}  // namespace pellory
