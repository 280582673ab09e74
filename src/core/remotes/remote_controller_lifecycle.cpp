#include "core/remotes/remote_controller_lifecycle.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"

#include <QCoro/QCoroSignal>

namespace kelzo {

struct RemoteControllerLifecycle::Attempt
{
    SignalLatch done;
    std::exception_ptr error;
};

RemoteControllerLifecycle::RemoteControllerLifecycle(QObject *parent) : RemoteController(parent) {}

RemoteControllerLifecycle::~RemoteControllerLifecycle() = default;

QCoro::Task<> RemoteControllerLifecycle::runAttempt(QPointer<RemoteControllerLifecycle> self,
                                                    std::shared_ptr<Attempt> attempt, ConnectRoutine connect)
{
    try {
        co_await connect();
    } catch (...) {
        attempt->error = std::current_exception();
    }
    // The next caller starts a new attempt, also when this one's waiters are still waking up.
    if (self && self->m_inFlight == attempt)
        self->m_inFlight.reset();
    attempt->done.release();
}

QCoro::Task<> RemoteControllerLifecycle::runExclusiveConnect(ConnectRoutine connect)
{
    if (m_disposed)
        co_return;
    std::shared_ptr<Attempt> attempt = m_inFlight;
    if (!attempt) {
        attempt = std::make_shared<Attempt>();
        m_inFlight = attempt;
        // Owned by nobody: it finishes even when the first caller stops waiting.
        detach(runAttempt(QPointer<RemoteControllerLifecycle>(this), attempt, std::move(connect)),
               QStringLiteral("Remote connection attempt"));
    }
    if (!attempt->done.isReleased())
        co_await qCoro(&attempt->done, &SignalLatch::released);
    if (attempt->error)
        std::rethrow_exception(attempt->error);
}

QCoro::Task<> RemoteControllerLifecycle::waitForConnectIdle()
{
    const std::shared_ptr<Attempt> attempt = m_inFlight;
    if (attempt && !attempt->done.isReleased())
        co_await qCoro(&attempt->done, &SignalLatch::released);
}

QCoro::Task<> RemoteControllerLifecycle::markDisposed(ConnectRoutine release)
{
    m_disposed = true;
    try {
        if (release)
            co_await release();
    } catch (...) {
        // Whatever the release throws, the controller is gone for its owner.
    }
}

QCoro::Task<> RemoteControllerLifecycle::connectAfresh(ConnectRoutine closeConnection)
{
    QPointer<RemoteControllerLifecycle> self(this);
    co_await closeConnection();
    if (!self)
        co_return;
    co_await waitForConnectIdle();
    if (!self)
        co_return;
    co_await ensureReady();
}

QCoro::Task<> RemoteControllerLifecycle::connectClient(ConnectRoutine connect, QString brand, ForgetRoutine forgetPairing)
{
    QPointer<RemoteControllerLifecycle> self(this);
    std::exception_ptr failure;
    try {
        co_await connect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_lastConnectError = failure;
    m_refusal.reset();
    if (!failure || isDisposed())
        co_return;
    co_await showConnectFailure(failure, brand, forgetPairing);
}

QCoro::Task<> RemoteControllerLifecycle::showConnectFailure(std::exception_ptr failure, QString brand,
                                                            ForgetRoutine forgetPairing)
{
    QPointer<RemoteControllerLifecycle> self(this);
    const RemoteConnectFailure described = describeConnectFailure(failure, brand);
    if (described.pairingRefused && forgetPairing) {
        const bool stillShown = co_await forgetPairing();
        if (!self || !stillShown)
            co_return;
    }
    setTvUnreached(isUnreachedRemoteError(failure));
    m_refusal = described.pairingRefused ? described.setsWords : std::nullopt;
    setConnectionState(RemoteConnectionState::failed);
    setStatusText(described.friendly);
}

void RemoteControllerLifecycle::throwNotReady(const QString &notReadyText) const
{
    if (m_lastConnectError)
        std::rethrow_exception(m_lastConnectError);
    throw RemoteError(RemoteErrorKind::state, notReadyText);
}

void RemoteControllerLifecycle::followClientPhase(RemoteConnectionState state, const QString &text)
{
    switch (state) {
    case RemoteConnectionState::idle:
        if (connectionState() != RemoteConnectionState::failed) {
            setConnectionState(RemoteConnectionState::idle);
            setStatusText(QString());
        }
        break;
    case RemoteConnectionState::connecting:
    case RemoteConnectionState::awaitingTvApproval:
        setConnectionState(state);
        setStatusText(text);
        break;
    case RemoteConnectionState::ready:
        setConnectionState(RemoteConnectionState::ready);
        setStatusText(QString());
        break;
    case RemoteConnectionState::failed:
        setConnectionState(RemoteConnectionState::failed);
        if (statusText().isEmpty())
            setStatusText(text);
        break;
    }
}

void RemoteControllerLifecycle::setConnectionState(RemoteConnectionState state)
{
    if (m_disposed || m_state == state)
        return;
    m_state = state;
    Q_EMIT connectionStateChanged(state);
}

void RemoteControllerLifecycle::setStatusText(const QString &text)
{
    if (m_disposed || m_statusText == text)
        return;
    m_statusText = text;
    Q_EMIT statusTextChanged(text);
}

} // namespace kelzo
