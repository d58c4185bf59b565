#pragma once
// What the import needs to know of a statement before it runs it: whether it leaves the
// workspace's database, whether the script manages transactions itself, and whether it may
// travel with its neighbours in one round trip.

#include <optional>
#include <string>
#include <string_view>

namespace pellory::transfer {

// The database a statement switches to or creates, drops or alters by name (USE, CREATE/DROP/
// ALTER DATABASE or SCHEMA); none for every other statement, and for ALTER DATABASE without a
// name. Executable comments around the words count as the words they hold.
std::optional<std::string> DatabaseNamed(std::string_view statement, bool ansi_quotes = false);

// True for START TRANSACTION, BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE, XA and a SET of
// autocommit: a script holding one decides when its work is committed.
bool ControlsTransactions(std::string_view statement);

// An INSERT or REPLACE without comments: the server reads it to exactly the end the client
// found, so several can share one text.
bool Batchable(std::string_view statement);

}  // namespace pellory::transfer
