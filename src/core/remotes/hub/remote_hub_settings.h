#pragma once

// The remote hub's tuning: connect, send and probe time-outs and the failure
// count after which the hub page marks a member offline. Stored in the
// settings store, clamped when read and written, pushed into the pool.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {
class AppData;
}

namespace kelzo::hub {

class RemoteControllerPool;

class RemoteHubSettings
{
public:
    static constexpr int kDefaultConnectTimeoutSec = 30;
    static constexpr int kDefaultSendTimeoutSec = 20;
    static constexpr int kDefaultProbeTimeoutMs = 2500;
    static constexpr int kDefaultProbeFailureThreshold = 2;

    RemoteHubSettings(AppData &store, RemoteControllerPool &pool);

    int connectTimeoutSec = kDefaultConnectTimeoutSec;
    int sendTimeoutSec = kDefaultSendTimeoutSec;
    int probeTimeoutMs = kDefaultProbeTimeoutMs;
    int probeFailureThreshold = kDefaultProbeFailureThreshold;

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> resetToDefaults();
    void apply();

    static int clampConnectTimeout(qint64 value);
    static int clampSendTimeout(qint64 value);
    static int clampProbeTimeout(qint64 value);
    static int clampProbeFailureThreshold(qint64 value);
    // A whole number as the tuning form takes it, surrounding blanks aside:
    // an optional sign, then decimal digits or "0x" and hexadecimal digits.
    // Beyond the 64-bit range it saturates (every bound clamps it anyway).
    static std::optional<qint64> parseWholeNumber(const QString &text);

private:
    AppData &m_store;
    RemoteControllerPool &m_pool;
};

} // namespace kelzo::hub
