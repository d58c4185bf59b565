#pragma once
// The rows of one table in the server's binary form (a prepared statement). The server then
// sends numbers and date-times as they are stored instead of turning each into text, which is
// most of its work in a dump; the literals written are those of the text form.

#include <memory>
#include <string>
#include <vector>

#include "mysql/connection.h"
#include "mysql/result_stream.h"
#include "util/result.h"

namespace pellory::transfer {

class BinaryRows {
 public:
  // Prepares `sql`. Gives null when a column's literal could differ from the text form's (TIME,
  // ZEROFILL numbers and kinds not known here): the caller then reads the rows as text.
  static Result<std::unique_ptr<BinaryRows>> Prepare(mysql::Connection& connection,
                                                     const std::string& sql);
  ~BinaryRows();
  BinaryRows(const BinaryRows&) = delete;
  BinaryRows& operator=(const BinaryRows&) = delete;

  Status Execute();
  const std::vector<mysql::ColumnInfo>& columns() const { return columns_; }
  // The next row: true when there is one, false at the end, or the server's error.
  Result<bool> Next();
  // Appends the literal of column `index` of the current row.
  Status AppendLiteral(std::string& out, std::size_t index) const;

  enum class Kind { kSigned, kUnsigned, kYear, kFloat, kDouble, kDateTime, kBytes };

 private:
  explicit BinaryRows(MYSQL_STMT* statement) : statement_(statement) {}

  struct Slot {
    Kind kind = Kind::kBytes;
    long long integer = 0;
    float single = 0;
    double real = 0;
    MYSQL_TIME time{};
    std::vector<char> bytes;
    unsigned long length = 0;
    my_bool is_null = 0;
    my_bool error = 0;
  };
  void Bind(std::size_t index);

  MYSQL_STMT* statement_;
  std::vector<mysql::ColumnInfo> columns_;
  std::vector<Slot> slots_;
  std::vector<MYSQL_BIND> binds_;
};

}  // namespace pellory::transfer
