#pragma once
// What every statement of a session passes before it is sent: its connection is marked changed
// for session state the server does not report (see MayKeepSessionState), including what a
// stored function it calls may leave behind; on a read-only session a call of a stored function
// that is not declared NO SQL or READS SQL DATA is refused.

#include <string_view>

#include "mysql/pool.h"
#include "util/result.h"

namespace pellory::mysql {

// May ask the server which of the names the statement calls are stored functions (one round
// trip, only when the text calls something that is not plainly built in).
Status GateStatement(Lease& lease, std::string_view statement);

}  // namespace pellory::mysql
