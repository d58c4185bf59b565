#pragma once
// Read-only protection: decides from the text alone whether SQL could change data or schema.
// The test is conservative: anything not recognised as a read is a write. ExecuteQuery also uses
// it to choose between running for rows and running for an affected-row count.

#include <string>
#include <string_view>

#include "service/sql_text/sql_scan.h"
#include "util/result.h"

namespace pellory::sql_text {

// True when any statement of the text is a write. A text that is empty, white space or only
// comments is not; a text of only semicolons is.
bool IsWriteSQL(std::string_view text);

// True when one statement is a write.
bool IsWriteSQLStatement(std::string_view statement);

// Ok when the text is not a write, else the read-only refusal naming the connection.
Status CheckReadOnly(std::string_view text, std::string_view connection_name);

// The refusal of a call of stored function `function` (schema.name) that may write.
Error StoredFunctionRefusal(std::string_view connection_name, std::string_view function);

// The refusal of a whole operation (the import passes "Import"); call it for protected sessions
// only.
Error CheckConnectionWritable(std::string_view connection_name, std::string_view operation);

struct StrippedSQL {
  std::string text;
  bool executable_comment = false;  // a /*! or /*M! comment was seen (when asked for)
};

// Comments become one space each (nothing when unclosed), quoted texts one space per character,
// including their quotes. Comments are read as the server reads them ("--" needs a blank or
// control character after it).
StrippedSQL StripSQLCommentsAndLiterals(std::string_view statement, bool detect_executable,
                                        Escapes escapes = Escapes::kBackslash);

// True when a dangerous word (drop, delete, truncate, alter, update, merge, replace, insert,
// create) stands as a whole word outside comments and literals.
bool ContainsDangerousSQLKeyword(std::string_view statement, Escapes escapes = Escapes::kBackslash);

// True when the text may leave session state behind that the server does not report: a user
// variable, a user-level lock, an open HANDLER, LAST_INSERT_ID(x), a procedure call, a prepared
// statement, or a change of the tracking variables themselves. Its connection is then not reused.
// Stored functions are resolved on the server (StoredFunctionCandidates).
bool MayKeepSessionState(std::string_view statement);

// True when the text starts with the words SHOW and CREATE, in any case, white space between.
bool StartsWithShowCreate(std::string_view text);

// True when `first` and `second` occur as two consecutive words, ignoring case.
bool ContainsKeywordSequence(std::string_view text, std::string_view first,
                             std::string_view second);

// True when `word` occurs, ignoring case, with no word character directly before or after it.
bool ContainsWord(std::string_view text, std::string_view word);

}  // namespace pellory::sql_text
