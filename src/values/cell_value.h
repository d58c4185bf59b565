#pragma once
// How one raw MySQL value becomes a display value and feeds the row identity token.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "mysql/result_stream.h"
#include "util/json_text.h"
#include "util/result.h"

namespace pellory::values {

inline constexpr std::size_t kRowLimit = 10000;
inline constexpr std::size_t kCellByteLimit = 8192;
inline constexpr std::string_view kFullCellsMarker = "/* pellory:full-cells */";

// The database type name shown for a column ("UNSIGNED BIGINT", "VARCHAR", …; "" if unknown).
std::string ColumnTypeName(const mysql::ColumnInfo& column);

// SHA-256 over a row's values, each fed as kind letter, length, ':' and bytes.
class RowTokenHasher {
 public:
  RowTokenHasher();
  void Add(char kind, std::string_view bytes);
  // The 64 lower-case hex digits of the digest; the hasher is ready for the next row.
  Result<std::string> Finish();

 private:
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx_;
  bool ready_ = false;
};

struct Cell {
  Json display;
  bool truncated = false;
  bool invalid_utf8 = false;  // a byte value that is not valid UTF-8
};

// Decodes `raw` (the text-protocol bytes of one value) by the column's type, renders it and
// adds it to `token`.
Result<Cell> RenderCell(const mysql::ColumnInfo& column, std::optional<std::string_view> raw,
                        bool full_cells, RowTokenHasher& token);

// The truncated display text of a byte value longer than the cell limit.
std::string TruncatedText(std::string_view bytes);

// A float as JSON text in the shortest form that reads back as the same float of `bits` bits.
std::string FloatJsonText(double value, int bits);

}  // namespace pellory::values
