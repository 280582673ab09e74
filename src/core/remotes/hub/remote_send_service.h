#pragma once

// Sends one remote key to several hub members, a few at a time, through the
// controller pool, and reports each member's outcome in member order.
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/remotes/remote_key.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <optional>

namespace kelzo {
class DeviceData;
}

namespace kelzo::hub {

class RemoteControllerPool;

enum class RemoteSendScope { one, all };

struct RemoteSendMemberResult
{
    qint64 memberId = -1;
    QString label;
    bool ok = false;
    // With ok: the set already was in the asked state; without: not tried.
    bool skipped = false;
    std::optional<QString> message;
    // With a failure: what the set said where it refused the pairing.
    std::optional<QString> refusal;
};

struct RemoteSendAggregateResult
{
    QList<RemoteSendMemberResult> results;
    int sentCount() const;
    int skippedCount() const;
    int failCount() const;
    bool allOk() const;
    QString summaryLine() const;
};

// Thrown when the command names no member that can be sent to.
class RemoteSendStateError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

class RemoteSendService
{
public:
    static constexpr int kConcurrency = 4;
    using Progress = std::function<void(const RemoteSendMemberResult &result, int done, int total)>;

    RemoteSendService(DeviceData &devices, RemoteControllerPool &pool, int concurrency = kConcurrency);

    QCoro::Task<RemoteSendAggregateResult> sendToHub(DeviceItem hub, RemoteKey key, std::optional<qint64> memberId,
                                                     RemoteSendScope scope);
    QCoro::Task<RemoteSendAggregateResult> sendToMembers(QList<DeviceItem> members, RemoteKey key,
                                                         Progress onProgress = {});
    QCoro::Task<bool> send(DeviceItem member, RemoteKey key);

    static RemoteSendScope parseScope(const QString &text);
    static Json commandParameters(std::optional<qint64> hubId, std::optional<qint64> memberId, RemoteKey key,
                                  RemoteSendScope scope);

private:
    DeviceData &m_devices;
    RemoteControllerPool &m_pool;
    int m_concurrency;
};

} // namespace kelzo::hub
