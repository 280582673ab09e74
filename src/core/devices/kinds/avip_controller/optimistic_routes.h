#pragma once

// The optimistic-routing rule of an AV-over-IP controller: a route the user
// made is shown at once and held against the poll's answer for a while, and
// the poll pauses for a moment after the last route, since the controller
// reports a switch only once it has made it. Keyed by the output's name; one
// per device, so two controllers' outputs of the same name never mix.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace kelzo::avip {

class OptimisticRoutes : public QObject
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

    explicit OptimisticRoutes(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTiming(Timing timing) { m_timing = timing; }

    // A route to `output` was just shown: it is held against the poll.
    void holdRoute(const QString &output);
    // A route went out: the poll pauses for the settle time.
    void settle();
    // A route shown less than the hold ago: the poll's answer for it waits.
    bool hasPendingOptimisticRoute(const QString &output) const;
    // Held for the whole hold: the poll's answer is taken from now on.
    bool needsRoutingConfirmation(const QString &output) const;
    void confirmRouting(const QString &output);
    bool isRouteSettleActive() const;
    // Ends the settle pause; the routes held stay held.
    void clearAllPauses();

Q_SIGNALS:
    // The settle pause began or ended.
    void settleChanged(bool active);

protected:
    qint64 now() const { return m_clock(); }

private:
    Clock m_clock;
    Timing m_timing;
    QHash<QString, qint64> m_pendingRoutes;
    std::optional<qint64> m_settleUntil;
    QTimer m_settleTimer;
};

} // namespace kelzo::avip
