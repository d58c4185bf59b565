#pragma once
// Names a statement may call as stored functions: every name followed by "(", outside comments
// and literals, under every quote reading the server may apply. Names that the server always
// takes as something else are left out: reserved words, and built-in functions written directly
// before their "(" (with a blank between, COUNT (x) calls a stored function named count).

#include <string>
#include <string_view>
#include <vector>

namespace pellory::sql_text {

// Distinct names as written (quotes removed), in order of first appearance.
std::vector<std::string> StoredFunctionCandidates(std::string_view statement);

}  // namespace pellory::sql_text
