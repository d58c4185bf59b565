#pragma once
// A whole dump on one connection of its own: header, the chosen tables with their rows, then
// what needs them (routines, views, triggers, events) in an order that reloads, and the footer.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/pool.h"
#include "service/transfer/dump_script.h"
#include "util/result.h"

namespace pellory::transfer {

struct DumpEvents {
  // Before the name at `position` (from 1) of the list, with the rows written so far.
  std::function<void(std::size_t position, std::string_view name, std::int64_t rows)> begin;
  // Rows written so far: at most every 250 ms within a table, and once after each name.
  std::function<void(std::int64_t rows)> rows;
};

struct DumpOutcome {
  std::int64_t rows = 0;
  Status status;
};

// `names` are tables and views of the session's database, in the caller's order; blank ones are
// skipped (their position still counts). Routines and events of the database always go along.
DumpOutcome WriteDatabaseDump(std::stop_token stop, mysql::Pool& pool, const std::string& database,
                              const std::vector<std::string>& names, std::time_t exported_at,
                              const WriteText& write, const DumpEvents& events = {});

}  // namespace pellory::transfer
