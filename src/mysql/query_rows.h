#pragma once
// The common way to run a listing statement on a pool: one pooled connection, the call's stop
// token honoured, each row handed to a callback.

#include <functional>
#include <stop_token>
#include <string>

#include "mysql/pool.h"
#include "mysql/result_stream.h"
#include "util/result.h"

namespace pellory::mysql {

using RowVisitor = std::function<Status(const ResultStream&)>;
// Builds the statement text; it gets the connection so values can be escaped for it.
using SqlBuilder = std::function<std::string(Connection&)>;

Status QueryRows(Pool& pool, std::stop_token stop, const SqlBuilder& sql, const RowVisitor& visit);

}  // namespace pellory::mysql
