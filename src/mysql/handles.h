/*
 * Wraps libmariadb's raw pointers in unique_ptr types whose deleters close the connection or free
 * the result; a null handle never reaches them.
 */
#pragma once
// Owning handles for libmariadb objects.

#include <memory>

#include <mariadb/mysql.h>

namespace pellory::mysql {

struct MysqlCloser {
  void operator()(MYSQL* handle) const { mysql_close(handle); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

using MysqlHandle = std::unique_ptr<MYSQL, MysqlCloser>;
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

}  // namespace pellory::mysql
