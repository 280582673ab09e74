#pragma once

// What every brand controller shares: one connection attempt at a time, the
// disposed flag, and state and status text that stop notifying on disposal.
#include "core/remotes/remote_controller.h"

#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

namespace kelzo {

class SignalLatch;

class RemoteControllerLifecycle : public RemoteController
{
    Q_OBJECT
public:
    explicit RemoteControllerLifecycle(QObject *parent = nullptr);
    ~RemoteControllerLifecycle() override;

    RemoteConnectionState connectionState() const override { return m_state; }
    QString statusText() const override { return m_statusText; }
    bool lastSendSkipped() const override { return m_lastSendSkipped; }
    bool isDisposed() const { return m_disposed; }
    bool tvUnreached() const override { return m_state == RemoteConnectionState::failed && m_unreached; }

protected:
    using ConnectRoutine = std::function<QCoro::Task<>()>;

    // Runs `connect` unless an attempt is already running, in which case the
    // caller waits for that one and sees its outcome; nothing once disposed.
    QCoro::Task<> runExclusiveConnect(ConnectRoutine connect);
    // Completes when no attempt is running; the attempt's error is not passed on.
    QCoro::Task<> waitForConnectIdle();
    // Sets the disposed flag, then runs `release`, ignoring what it throws.
    QCoro::Task<> markDisposed(ConnectRoutine release);
    bool connectInFlight() const { return bool(m_inFlight); }

    // Both skip once disposed and notify only on a change.
    void setConnectionState(RemoteConnectionState state);
    void setStatusText(const QString &text);
    void setLastSendSkipped(bool skipped) { m_lastSendSkipped = skipped; }
    // Set with the failure it describes, before the state turns `failed`.
    void setTvUnreached(bool unreached) { m_unreached = unreached; }

private:
    struct Attempt;
    static QCoro::Task<> runAttempt(QPointer<RemoteControllerLifecycle> self, std::shared_ptr<Attempt> attempt,
                                    ConnectRoutine connect);

    bool m_disposed = false;
    std::shared_ptr<Attempt> m_inFlight;
    bool m_lastSendSkipped = false;
    bool m_unreached = false;
    RemoteConnectionState m_state = RemoteConnectionState::idle;
    QString m_statusText;
};

} // namespace kelzo
