/*
 * Builds the JSON objects of the metadata records, field by field, under fixed key names.
 */
#include "service/db/db_records.h"

namespace pellory {

void to_json(Json& j, const DBObject& o) {
  j = Json{{"database", o.database}, {"name", o.name}, {"kind", o.kind}};
  // Left out when empty, so such an object has three keys: database, name and kind.
  if (!o.schema.empty()) j["schema"] = o.schema;
}

}  // namespace pellory

namespace pellory::driver {

void to_json(Json& j, const ForeignKey& k) {
  j = Json{{"name", k.name},
           {"database", k.database},
           {"table", k.table},
           {"column", k.column},
           {"referencedDb", k.referencedDb},
           {"referencedTable", k.referencedTable},
           {"referencedColumn", k.referencedColumn}};
}

}  // namespace pellory::driver
