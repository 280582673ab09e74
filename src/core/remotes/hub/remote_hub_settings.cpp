/*
 * Keeps the four tuning values of the remote hub within fixed bounds and moves them between the
 * settings store, the public fields here and the controller pool. load() and save() both end in
 * apply(), after all four values were read or written. The clamp functions take 64-bit input, so a
 * number is narrowed to int only once it is inside its bounds. parseWholeNumber() turns typed text
 * into such a number and leaves the bounds to them.
 */
#include "core/remotes/hub/remote_hub_settings.h"

#include "core/data/app_data.h"
#include "core/remotes/hub/remote_controller_pool.h"

#include <algorithm>
#include <limits>

namespace kelzo::hub {

namespace {

const QString kConnectKey = QStringLiteral("remote_hub_connect_timeout_sec");
const QString kSendKey = QStringLiteral("remote_hub_send_timeout_sec");
const QString kProbeKey = QStringLiteral("remote_hub_probe_timeout_ms");
const QString kThresholdKey = QStringLiteral("remote_hub_probe_failure_threshold");

int clampTo(qint64 value, int low, int high)
{
    return int(std::clamp<qint64>(value, low, high));
}

} // namespace

RemoteHubSettings::RemoteHubSettings(AppData &store, RemoteControllerPool &pool) : m_store(store), m_pool(pool) {}

// Out-of-range input moves to the nearer bound and is not refused: 300 seconds gives 120, and 0
// gives 5.
int RemoteHubSettings::clampConnectTimeout(qint64 value)
{
    return clampTo(value, 5, 120);
}

int RemoteHubSettings::clampSendTimeout(qint64 value)
{
    return clampTo(value, 5, 60);
}

int RemoteHubSettings::clampProbeTimeout(qint64 value)
{
    return clampTo(value, 500, 10000);
}

int RemoteHubSettings::clampProbeFailureThreshold(qint64 value)
{
    return clampTo(value, 1, 5);
}

std::optional<qint64> RemoteHubSettings::parseWholeNumber(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    // More than two characters are required, so a bare "0x" stays decimal and is refused at the x.
    // "-0x1F4" has lost its sign by now, reads as 500 and is negated at the end.
    if (rest.size() > 2 && rest.front() == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        base = 16;
        rest = rest.mid(2);
    }
    if (rest.isEmpty())
        return std::nullopt;
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : rest) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // The division tests for overflow before multiplying. Once the value sits at the limit,
        // further digits keep it there, while a later invalid character still refuses the whole
        // text.
        value = value > (kLimit - digit) / base ? kLimit : value * base + digit;
    }
    return negative ? -value : value;
}

QCoro::Task<> RemoteHubSettings::load()
{
    connectTimeoutSec = clampConnectTimeout((co_await m_store.getInt(kConnectKey)).value_or(kDefaultConnectTimeoutSec));
    sendTimeoutSec = clampSendTimeout((co_await m_store.getInt(kSendKey)).value_or(kDefaultSendTimeoutSec));
    probeTimeoutMs = clampProbeTimeout((co_await m_store.getInt(kProbeKey)).value_or(kDefaultProbeTimeoutMs));
    probeFailureThreshold =
        clampProbeFailureThreshold((co_await m_store.getInt(kThresholdKey)).value_or(kDefaultProbeFailureThreshold));
    apply();
}

// The fields are public and may hold anything by now, so they are clamped before the first write:
// a connect time-out of 1 is stored and applied as 5.
QCoro::Task<> RemoteHubSettings::save()
{
    connectTimeoutSec = clampConnectTimeout(connectTimeoutSec);
    sendTimeoutSec = clampSendTimeout(sendTimeoutSec);
    probeTimeoutMs = clampProbeTimeout(probeTimeoutMs);
    probeFailureThreshold = clampProbeFailureThreshold(probeFailureThreshold);
    co_await m_store.setInt(kConnectKey, connectTimeoutSec);
    co_await m_store.setInt(kSendKey, sendTimeoutSec);
    co_await m_store.setInt(kProbeKey, probeTimeoutMs);
    co_await m_store.setInt(kThresholdKey, probeFailureThreshold);
    apply();
}

QCoro::Task<> RemoteHubSettings::resetToDefaults()
{
    connectTimeoutSec = kDefaultConnectTimeoutSec;
    sendTimeoutSec = kDefaultSendTimeoutSec;
    probeTimeoutMs = kDefaultProbeTimeoutMs;
    probeFailureThreshold = kDefaultProbeFailureThreshold;
    co_await save();
}

// Seconds become milliseconds here, at most 120000 once clamped. The failure threshold is not
// handed to the pool.
void RemoteHubSettings::apply()
{
    m_pool.connectTimeout_ms = connectTimeoutSec * 1000;
    m_pool.sendTimeout_ms = sendTimeoutSec * 1000;
    m_pool.probeTimeout_ms = probeTimeoutMs;
}

} // namespace kelzo::hub
