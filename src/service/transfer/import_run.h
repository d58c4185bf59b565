#pragma once
// One import of an SQL script: read as the `mariadb` client reads it, run on a connection of its
// own in the workspace's database, committed as far as it reports done, then closed.

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "mysql/pool.h"
#include "service/transfer/transfer_records.h"
#include "util/result.h"

namespace pellory::transfer {

struct ImportRequest {
  std::string_view script;
  // Statements that leave the workspace's database are skipped; without this the import stops
  // before anything runs and says which they are.
  bool into_workspace = false;
};

// Called now and then with the statements run so far and the number in the script.
using ImportProgress = std::function<void(std::int64_t executed, std::int64_t total)>;

// Runs the script on a fresh connection made from `pool`'s parameters (the pool also sends the
// KILL QUERY when `stop` is requested). A failing statement ends the import with an error that
// names it, its line and the server's text, and says how many statements ran; what ran before it
// is committed.
Result<DatabaseImportResult> RunImport(std::stop_token stop, mysql::Pool& pool,
                                       const ImportRequest& request,
                                       const ImportProgress& progress);

}  // namespace pellory::transfer
