#pragma once
// The write path of ExecuteQuery: run a statement for its affected-row count.

#include <cstdint>
#include <stop_token>
#include <string>

#include "mysql/pool.h"
#include "util/result.h"

namespace pellory::db {

Result<std::uint64_t> ExecuteStatement(std::stop_token stop, mysql::Pool& pool,
                                       const std::string& statement);

}  // namespace pellory::db
