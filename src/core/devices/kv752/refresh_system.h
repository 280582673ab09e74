#pragma once

// Keeps a KV-752's routes on screen while the controller catches up: a route
// is shown at once and held against the poll for 15 s, and the poll pauses
// for 3 s after the last route. One per device, so two controllers' outputs
// of the same name never mix.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace kelzo::kv752 {

class Device;

class RefreshSystem : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int settle_ms = 3000;
        qint64 hold_ms = 15000;
    };
    // Milliseconds on a steady clock; tests give their own.
    using Clock = std::function<qint64()>;

    explicit RefreshSystem(Device &device);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTiming(Timing timing) { m_timing = timing; }

    // Sends the route and, when it went out, shows it and pauses the poll.
    bool routeImmediate(const QString &mode, const QString &output, const QString &input);
    bool sendRoutingCommand(const QString &mode, const QString &output, const QString &input);
    void updateRoutingImmediate(const QString &input, const QString &mode, const QString &output);

    // A route shown less than the hold ago: the poll's answer for it waits.
    bool hasPendingOptimisticRoute(const QString &output) const;
    // Held for the whole hold: the poll's answer is taken from now on.
    bool needsRoutingConfirmation(const QString &output) const;
    void confirmRouting(const QString &output);
    bool isRouteSettleActive() const;
    // Ends the settle pause; optimistic routes stay.
    void clearAllPauses();

private:
    void beginRouteSettlePause();
    void applyPauseFlag();
    qint64 now() const { return m_clock(); }

    Device &m_device;
    Clock m_clock;
    Timing m_timing;
    QHash<QString, qint64> m_pendingRoutes;
    std::optional<qint64> m_settleUntil;
    QTimer m_settleTimer;
};

} // namespace kelzo::kv752
