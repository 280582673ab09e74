#pragma once

// The sending side of configuration sync: pushes a device list or one
// portable layout to a peer's receive server, and picks the address under
// which this machine announces its own receive server.
#include "core/services/http/http_cancel_token.h"
#include "core/sync/sync_payload.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace kelzo {
class HttpService;
class PlatformServices;
}

namespace kelzo::sync {

// Lets a caller abort a push in flight.
using SyncCancelToken = HttpCancelToken;

// Raised when a push was cancelled by its caller.
class SyncCancelledError : public KelzoException
{
public:
    SyncCancelledError() : KelzoException(QStringLiteral("Sync cancelled")) {}
};

// Raised when the receiver refused the sync token the push carried (401).
class SyncTokenRefusedError : public KelzoException
{
public:
    SyncTokenRefusedError() : KelzoException(QStringLiteral("The receiver did not accept the sync token")) {}
};

struct SyncSendOptions {
    QPointer<SyncCancelToken> cancelToken;
    std::optional<Json> imageAssets;
    std::function<void(qint64 sent, qint64 total)> onSendProgress;
    std::optional<QString> senderName;
    QString syncToken;
};

// Throws KelzoException with the peer's or the client's reason; a cancel
// gives SyncCancelledError, a refused token SyncTokenRefusedError.
QCoro::Task<SyncReceiveOutcome> sendConfigTo(HttpService &http, QString host, int port, QList<Json> devices, SyncPayloadFormat format,
                                             SyncReceiveOperation operation, SyncSendOptions options = {});
QCoro::Task<Json> postPortableLayoutToPeer(HttpService &http, Json body, QString host, int port, QString token);

struct LocalSyncNetworkInfo {
    std::optional<QString> primaryIpv4;
    QStringList localIpv4s;
};
LocalSyncNetworkInfo resolveLocalSyncNetworkInfo(PlatformServices &platform);

} // namespace kelzo::sync
