#pragma once
// The store's tables and indexes: one script of create-if-not-exists statements, run at every
// start. Existing tables are left as they are; there is no version and no migration.

namespace pellory::storage {

extern const char* const kSchemaScript;

}  // namespace pellory::storage
