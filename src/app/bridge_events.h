#pragma once
// Every event the backend sends to the pages, for the contract generator (tools/contract). Each
// is declared beside the record it carries; a new event goes into this list too.

#include <tuple>

#include "app/background_tasks.h"
#include "host/host_service.h"
#include "service/transfer/transfer_records.h"
#include "service/update/update_types.h"

namespace pellory {

inline constexpr auto kBridgeEvents =
    std::make_tuple(kTimeEvent, kExportProgressEvent, kImportProgressEvent, kUpdateAvailableEvent,
                    kUpdateDownloadProgressEvent, kWindowResizeEvent, kWindowMaximiseEvent,
                    kWindowUnmaximiseEvent, kWindowRestoreEvent, kWindowCloseRequestEvent);

}  // namespace pellory
