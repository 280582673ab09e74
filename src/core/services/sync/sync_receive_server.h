#pragma once

// The process-wide receiver of configuration sync: an HTTP server that takes
// a device list (POST /sync-receive) or one layout (POST /kv2/portable-layout)
// from a peer that holds this start's token. One owner ("ui" or "mcp") holds
// it at a time and supplies the handlers that decide what is applied.
#include "core/services/sync/sync_payload.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace kelzo::sync {

using SyncHandler = std::function<QCoro::Task<SyncReceiveOutcome>(SyncRequestPayload)>;
using PortableLayoutHandler = std::function<QCoro::Task<Json>(Json)>;

// Port 0 picks a free port (read it back with syncReceivePort).
bool startSyncReceiveServer(int port, SyncHandler syncHandler, PortableLayoutHandler layoutHandler,
                            const QString &owner);
bool stopSyncReceiveServer(const QString &owner);
bool syncReceiveServerRunning();
std::optional<int> syncReceivePort();
std::optional<QString> syncReceiveOwner();
std::optional<QString> syncReceiveToken();

} // namespace kelzo::sync
