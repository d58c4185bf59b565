#pragma once
// The database a USE statement names, read as the server reads it: leading comments skipped,
// executable comments (/*! … */) read as code, the name plain or quoted.

#include <optional>
#include <string>
#include <string_view>

namespace pellory::db {

// The database of `statement` when it is a USE statement, else nullopt.
std::optional<std::string> UsedDatabase(std::string_view statement);

// The refusal of a USE of `other` in a workspace bound to `database`.
std::string UseRefusal(std::string_view database, std::string_view other);

}  // namespace pellory::db
