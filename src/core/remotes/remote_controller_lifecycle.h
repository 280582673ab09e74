#pragma once

// What every brand controller shares: one connection attempt at a time, the
// disposed flag, state and status text that stop notifying on disposal, and
// how a brand client's phases and failed connections show.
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
    std::optional<QString> refusal() const override
    {
        return m_state == RemoteConnectionState::failed ? m_refusal : std::nullopt;
    }

protected:
    using ConnectRoutine = std::function<QCoro::Task<>()>;
    // Forgets a pairing the set refused; whether the failure is still to be shown.
    using ForgetRoutine = std::function<QCoro::Task<bool>()>;

    // Runs `connect` unless an attempt is already running, in which case the
    // caller waits for that one and sees its outcome; nothing once disposed.
    QCoro::Task<> runExclusiveConnect(ConnectRoutine connect);
    // Completes when no attempt is running; the attempt's error is not passed on.
    QCoro::Task<> waitForConnectIdle();
    // Sets the disposed flag, then runs `release`, ignoring what it throws.
    QCoro::Task<> markDisposed(ConnectRoutine release);
    bool connectInFlight() const { return bool(m_inFlight); }
    // runExclusiveConnect over one attempt of the brand, never called once the brand object is gone.
    template <typename Brand>
    QCoro::Task<> connectExclusively(QCoro::Task<> (Brand::*attempt)());
    // After a pairing was forgotten: `closeConnection`, then the end of a
    // running attempt, then a new attempt.
    QCoro::Task<> connectAfresh(ConnectRoutine closeConnection);

    // Runs a client's `connect` and keeps its outcome for throwNotReady(); a
    // failure is shown unless the controller was disposed meanwhile.
    QCoro::Task<> connectClient(ConnectRoutine connect, QString brand, ForgetRoutine forgetPairing);
    // Shows a failed connection: `failed`, the brand's friendly text, and
    // whether nothing answered. A refused pairing is forgotten first.
    QCoro::Task<> showConnectFailure(std::exception_ptr failure, QString brand, ForgetRoutine forgetPairing);
    void setLastConnectError(std::exception_ptr error) { m_lastConnectError = std::move(error); }
    // Rethrows the failure of the last attempt, else a state error with `notReadyText`.
    [[noreturn]] void throwNotReady(const QString &notReadyText) const;

    // Follows a client's phase: `idle` leaves a failure on show, `connecting`
    // and `awaitingTvApproval` show `text`, `ready` clears the text, and
    // `failed` shows `text` only where no other text is.
    void followClientPhase(RemoteConnectionState state, const QString &text = QString());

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
    std::exception_ptr m_lastConnectError;
    std::optional<QString> m_refusal;
    bool m_lastSendSkipped = false;
    bool m_unreached = false;
    RemoteConnectionState m_state = RemoteConnectionState::idle;
    QString m_statusText;
};

template <typename Brand>
QCoro::Task<> RemoteControllerLifecycle::connectExclusively(QCoro::Task<> (Brand::*attempt)())
{
    QPointer<Brand> self(static_cast<Brand *>(this));
    const ConnectRoutine routine = [self, attempt]() -> QCoro::Task<> {
        if (self)
            co_await (self.data()->*attempt)();
    };
    co_await runExclusiveConnect(routine);
}

} // namespace kelzo
