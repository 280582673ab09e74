#pragma once

// The road of remote-control keys from a layout command to the TVs of a
// remote hub. The hub's fan-out is a service of its own; the executor reaches
// it through RemoteKeySender, which the program registers once that service
// exists.
#include "core/data/device_item.h"
#include "core/remotes/remote_key.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::layout {

using kelzo::RemoteKey;
using kelzo::parseRemoteKey;
using kelzo::remoteKeyName;
enum class RemoteScope { one, all };


struct RemoteMemberResult
{
    QString label;
    bool ok = false;
    bool skipped = false;
    QString error;
};

struct RemoteSendAggregateResult
{
    QList<RemoteMemberResult> results;
    bool allOk() const;
    QString summaryLine() const;
};

class RemoteKeySender
{
public:
    virtual ~RemoteKeySender() = default;
    // Sends the key to the chosen members of the hub; a single member's
    // failure is in its result, a bad choice of members throws.
    virtual QCoro::Task<RemoteSendAggregateResult> sendToHub(DeviceItem hub, RemoteKey key,
                                                             std::optional<qint64> memberId, RemoteScope scope) = 0;
};

bool isRemoteHub(const DeviceItem &record);

} // namespace kelzo::layout
