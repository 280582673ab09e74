#include "core/remotes/roku/roku_remote_controller.h"

#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/roku/roku_ecp_client.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace kelzo::roku {

namespace {

std::shared_ptr<SignalLatch> releasedLatch()
{
    auto latch = std::make_shared<SignalLatch>();
    latch->release();
    return latch;
}

RemoteError disposedError()
{
    return RemoteError(RemoteErrorKind::state, QStringLiteral("Roku remote disposed"));
}

} // namespace

RokuRemoteController::RokuRemoteController(std::shared_ptr<RokuEcpClient> client, QObject *parent)
    : RemoteControllerLifecycle(parent), m_client(std::move(client)), m_tail(releasedLatch())
{
}

RokuRemoteController::~RokuRemoteController() = default;

QString RokuRemoteController::checkingText(const QString &address)
{
    return QStringLiteral("Checking Roku at ") + address + QStringLiteral("\u2026");
}

QString RokuRemoteController::unreachableText()
{
    return QStringLiteral("Cannot reach Roku. Enable Control by mobile apps and stay on the same network.");
}

QString RokuRemoteController::controlRefusedText()
{
    return QStringLiteral("The Roku refused control: Control by mobile apps is off or limited. Enable Control by "
                          "mobile apps on the Roku: Settings \u2192 System \u2192 Advanced \u2192 Control by mobile "
                          "apps, then click Retry.");
}

QCoro::Task<int> RokuRemoteController::runSend(Action action)
{
    if (isDisposed())
        throw disposedError();
    QPointer<RokuRemoteController> self(this);
    const std::shared_ptr<RokuEcpClient> client = m_client;
    const std::shared_ptr<SignalLatch> previous = m_tail;
    const auto mine = std::make_shared<SignalLatch>();
    // Installed before waiting, so a request asked for meanwhile queues behind this one.
    m_tail = mine;
    if (!previous->isReleased())
        co_await qCoro(previous.get(), &SignalLatch::released);
    int result = 0;
    try {
        QCoro::Task<int> running = action(client);
        result = co_await std::move(running);
    } catch (const std::exception &error) {
        if (self) {
            self->setConnectionState(RemoteConnectionState::failed);
            self->setStatusText(isRokuControlRefused(error)
                                    ? controlRefusedText()
                                    : QStringLiteral("Roku unreachable: ") + remoteErrorTextForm(error));
        }
        mine->release();
        throw;
    }
    if (self && self->connectionState() != RemoteConnectionState::ready) {
        self->setConnectionState(RemoteConnectionState::ready);
        self->setStatusText(QString());
    }
    mine->release();
    co_return result;
}

QCoro::Task<> RokuRemoteController::send(RemoteKey key)
{
    if (isDisposed())
        co_return;
    // Actions named: GCC 12 destroys temporaries of an awaited call twice.
    const Action action = [key](std::shared_ptr<RokuEcpClient> client) -> QCoro::Task<int> {
        co_await client->keypress(key);
        co_return 0;
    };
    co_await runSend(action);
}

QCoro::Task<> RokuRemoteController::sendKeypressName(QString name)
{
    const Action action = [name](std::shared_ptr<RokuEcpClient> client) -> QCoro::Task<int> {
        co_await client->keypressName(name);
        co_return 0;
    };
    co_await runSend(action);
}

QCoro::Task<> RokuRemoteController::launchApp(QString appId)
{
    const Action action = [appId](std::shared_ptr<RokuEcpClient> client) -> QCoro::Task<int> {
        co_await client->launchApp(appId);
        co_return 0;
    };
    co_await runSend(action);
}

QCoro::Task<> RokuRemoteController::sendLiteral(QString character)
{
    const Action action = [character](std::shared_ptr<RokuEcpClient> client) -> QCoro::Task<int> {
        co_await client->keypressLiteral(character);
        co_return 0;
    };
    co_await runSend(action);
}

QCoro::Task<int> RokuRemoteController::sendText(QString text)
{
    const Action action = [text](std::shared_ptr<RokuEcpClient> client) -> QCoro::Task<int> {
        co_return co_await client->keypressText(text);
    };
    const int sent = co_await runSend(action);
    co_return sent;
}

QCoro::Task<> RokuRemoteController::ensureReady()
{
    QPointer<RokuRemoteController> self(this);
    const ConnectRoutine routine = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->check();
    };
    co_await runExclusiveConnect(routine);
}

QCoro::Task<> RokuRemoteController::check()
{
    if (connectionState() == RemoteConnectionState::ready)
        co_return;
    QPointer<RokuRemoteController> self(this);
    const std::shared_ptr<RokuEcpClient> client = m_client;
    setConnectionState(RemoteConnectionState::connecting);
    setStatusText(checkingText(client->address()));
    const RokuEcpClient::Probe probed = co_await client->probe();
    if (!self || self->isDisposed())
        co_return;
    const int status = probed.status;
    if (status >= 200 && status <= 299) {
        self->setConnectionState(RemoteConnectionState::ready);
        self->setStatusText(QString());
        co_return;
    }
    self->setConnectionState(RemoteConnectionState::failed);
    // A Roku that answered, too slowly or not at all, or a name that was
    // never found, is told as it is; "Control by mobile apps" is the advice
    // for a Roku that refused or was not reached.
    const bool answeredOrUnnamed = probed.failure != PeerFailure::none && !probed.told.isEmpty()
                                   && (!isUnreachedPeerFailure(probed.failure)
                                       || probed.failure == PeerFailure::nameNotFound);
    self->setStatusText(status == 403 ? controlRefusedText() : answeredOrUnnamed ? probed.told : unreachableText());
}

QCoro::Task<> RokuRemoteController::rePair()
{
    co_return;
}

QCoro::Task<> RokuRemoteController::dispose()
{
    const ConnectRoutine release = []() -> QCoro::Task<> { co_return; };
    co_await markDisposed(release);
}

} // namespace kelzo::roku
