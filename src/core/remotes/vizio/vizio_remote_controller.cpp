/*
 * Joins one device record to one SmartCast client. Phases of the client come in through onPhase()
 * and become connection states and the PIN request; a token won by pairing goes back into the
 * record through persistAuth(). Keys enter at send(), which connects first when the client is not
 * ready and hands the power keys to sendPower(). The coroutines hold the client by a shared
 * pointer of their own and test a QPointer after an await, because the controller may be destroyed
 * while they are suspended.
 */
#include "core/remotes/vizio/vizio_remote_controller.h"

#include "core/common/detach.h"
#include "core/net/wake_on_lan.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_record.h"
#include "core/data/remote_pair_store.h"

#include <QPointer>

namespace kelzo::vizio {

namespace {

QString vizioNotReadyText()
{
    return QStringLiteral("Vizio remote is not ready");
}

} // namespace

// A null record is replaced by an empty one, so m_record can be dereferenced throughout. The
// member order matters: makeClient() reads m_record, which therefore has to stay declared ahead of
// m_client.
VizioRemoteController::VizioRemoteController(std::shared_ptr<DeviceItem> record, DeviceData *devices,
                                             std::shared_ptr<VizioSmartCastClient> client, QObject *parent)
    : RemoteControllerLifecycle(parent), m_record(record ? std::move(record) : std::make_shared<DeviceItem>()),
      m_devices(devices), m_client(client ? std::move(client) : makeClient(m_record, devices))
{
    // The client is shared and may outlive the controller, so its callback holds a guarded pointer
    // instead of this.
    QPointer<VizioRemoteController> self(this);
    m_client->setTokenCallback([self](QString token) -> QCoro::Task<> {
        if (self)
            co_await self->persistAuth(token);
    });
    m_phases = connect(m_client.get(), &VizioSmartCastClient::phaseChanged, this, &VizioRemoteController::onPhase);
}

VizioRemoteController::~VizioRemoteController()
{
    // Cut by hand because QObject's own destructor would do it only after the members of this
    // class are gone, and a phase told in between would reach them.
    QObject::disconnect(m_phases);
}

std::shared_ptr<VizioSmartCastClient> VizioRemoteController::makeClient(const std::shared_ptr<DeviceItem> &record,
                                                                        DeviceData *devices)
{
    auto onSeen = remoteCertificatePinner(record, devices);
    return std::make_shared<VizioSmartCastClient>(RemotePairStore::readPairToken(*record),
                                                  record->ipaddr.isSet() ? record->ipaddr.get() : QString(),
                                                  std::move(onSeen), RemotePairStore::readTlsCertFp(*record));
}

QString VizioRemoteController::wakeNeedsMacText()
{
    return QStringLiteral("The Vizio TV cannot be reached, so it cannot be switched on. Add the TV's MAC address "
                          "(with Wake-on-LAN on) in the device's settings so it can be woken over the network.");
}

// Signals changes only: a second PIN wait that follows directly on a first one emits nothing here,
// which is why onPhase() emits pinWaitStarted() as well.
void VizioRemoteController::setPinRequest(bool requested)
{
    if (m_pinRequest == requested)
        return;
    m_pinRequest = requested;
    Q_EMIT pinRequestChanged(requested);
}

// The PIN request is updated before the connection state is passed on, so whoever reacts to the
// new state already finds pinRequest() in agreement with it.
void VizioRemoteController::onPhase(VizioClientPhase phase)
{
    if (isDisposed())
        return;
    switch (phase) {
    case VizioClientPhase::disconnected:
        setPinRequest(false);
        followClientPhase(RemoteConnectionState::idle);
        break;
    case VizioClientPhase::connecting:
        setPinRequest(false);
        followClientPhase(RemoteConnectionState::connecting, QStringLiteral("Connecting to Vizio TV\u2026"));
        break;
    case VizioClientPhase::awaitingPin:
        setPinRequest(true);
        Q_EMIT pinWaitStarted();
        // A slot of either signal above may have disposed the controller; the state must then not
        // be moved on.
        if (isDisposed())
            return;
        followClientPhase(RemoteConnectionState::awaitingTvApproval,
                          QStringLiteral("Enter the PIN shown on the Vizio TV"));
        break;
    case VizioClientPhase::ready:
        setPinRequest(false);
        followClientPhase(RemoteConnectionState::ready);
        break;
    case VizioClientPhase::failed:
        setPinRequest(false);
        followClientPhase(RemoteConnectionState::failed, QStringLiteral("Vizio connection failed"));
        break;
    }
}

QCoro::Task<> VizioRemoteController::saveRecord()
{
    co_await saveRemoteRecord(m_devices, *m_record);
}

QCoro::Task<> VizioRemoteController::persistAuth(QString token)
{
    // Written before the await, so the record in memory has the token even if saving it fails.
    RemotePairStore::writePairToken(*m_record, token);
    co_await saveRecord();
}

void VizioRemoteController::submitPin(const QString &pin)
{
    m_client->submitPin(pin.trimmed());
}

QCoro::Task<> VizioRemoteController::ensureReady()
{
    co_await connectExclusively(&VizioRemoteController::attempt);
}

// Does nothing for a client that is ready. Otherwise the token is taken from the record again
// before connecting, so the record decides whether the client checks a stored token or pairs:
// rePair() relies on this when it clears the record.
QCoro::Task<> VizioRemoteController::attempt()
{
    if (m_client->phase() == VizioClientPhase::ready)
        co_return;
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    client->setToken(RemotePairStore::readPairToken(*m_record));
    // The closure is a named local because a coroutine lambda reads its captures from the closure
    // object, which has to live until the await is over.
    const ConnectRoutine connecting = [client]() -> QCoro::Task<> { co_await client->connect(); };
    const ForgetRoutine forget = forgetRefusedToken(client, m_record, m_devices);
    co_await connectClient(connecting, kBrand, forget);
}

// Gives false when Wake-on-LAN is off in the record or the MAC is missing or blank. True says that
// a wake was started, not that the TV woke: the default sender runs detached and its result is not
// seen here.
bool VizioRemoteController::wake()
{
    if (!RemotePairStore::readWolEnabled(*m_record))
        return false;
    const std::optional<QString> mac = RemotePairStore::readMacAddress(*m_record);
    if (!mac || mac->trimmed().isEmpty())
        return false;
    const QString address = m_record->ipaddr.isSet() ? m_record->ipaddr.get() : QString();
    if (m_waker)
        m_waker(*mac, address);
    else
        detach(WakeOnLan::wake(*mac, address), QStringLiteral("Waking the Vizio TV"));
    return true;
}

// The wake for power-on comes before connecting, since a sleeping TV may answer nothing until
// then. If the client still is not ready, power-on counts as done when a wake was started and a
// token is stored; with a token but no wake it fails with the advice to add a MAC address. Other
// keys fail as not ready.
QCoro::Task<> VizioRemoteController::send(RemoteKey key)
{
    // Cleared first, so a skip reported by an earlier key does not stick to this one.
    setLastSendSkipped(false);
    if (isDisposed())
        co_return;
    QPointer<VizioRemoteController> self(this);
    const bool woke = key == RemoteKey::powerOn && wake();
    if (m_client->phase() != VizioClientPhase::ready)
        co_await ensureReady();
    if (!self)
        throw RemoteError(RemoteErrorKind::state, vizioNotReadyText());
    if (isDisposed() || m_client->phase() != VizioClientPhase::ready) {
        if (key == RemoteKey::powerOn && RemotePairStore::readPairToken(*m_record)) {
            if (!woke)
                throw RemoteError(RemoteErrorKind::plain, wakeNeedsMacText());
            co_return;
        }
        throwNotReady(vizioNotReadyText());
    }
    if (key == RemoteKey::powerOn || key == RemoteKey::powerOff) {
        co_await sendPower(key == RemoteKey::powerOn);
        co_return;
    }
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    co_await client->sendKey(key);
}

// Asks for the power state first and sends nothing if the TV is already as wanted. An empty
// `power` means unknown, which is kept apart from off: a wanted "off" is then still sent, and a
// failed "on" is explained differently.
QCoro::Task<> VizioRemoteController::sendPower(bool wantOn)
{
    QPointer<VizioRemoteController> self(this);
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    std::optional<bool> power;
    try {
        power = co_await client->readPowerOn();
    } catch (const std::exception &) {
        // Unknown: a TV that is off or asleep does not answer.
    }
    if (!self)
        co_return;
    if (power && *power == wantOn) {
        setLastSendSkipped(true);
        setStatusText(wantOn ? QStringLiteral("Vizio already on") : QStringLiteral("Vizio already off"));
        co_return;
    }
    if (!wantOn) {
        // Sent also when the state is unknown, so a TV that just answered is switched off.
        co_await client->sendKey(RemoteKey::powerOff);
        co_return;
    }
    const bool woke = wake();
    std::exception_ptr failure;
    try {
        co_await client->sendKey(RemoteKey::powerOn);
    } catch (...) {
        // Kept rather than handled here, because what it means depends on the wake and on the
        // power state read before.
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // A woken TV may still be starting: its silence is no failure. Without a
    // wake packet and without an answer nothing reached the TV.
    if (woke)
        co_return;
    // The TV answered the power query, so it can be reached and the real failure is the useful
    // one. With no answer to either request the missing wake is the likelier obstacle.
    if (power)
        std::rethrow_exception(failure);
    throw RemoteError(RemoteErrorKind::plain, wakeNeedsMacText());
}

// Unlike send() this makes no exception for a TV that is off. Ready may also mean just a stored
// token with no port answering, so the request that follows can still fail.
QCoro::Task<> VizioRemoteController::connectForExtra()
{
    QPointer<VizioRemoteController> self(this);
    if (m_client->phase() != VizioClientPhase::ready)
        co_await ensureReady();
    if (!self)
        throw RemoteError(RemoteErrorKind::state, vizioNotReadyText());
    if (m_client->phase() != VizioClientPhase::ready)
        throwNotReady(vizioNotReadyText());
}

QCoro::Task<> VizioRemoteController::launchApp(VizioAppTarget target)
{
    co_await connectForExtra();
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    co_await client->launchApp(target);
}

QCoro::Task<> VizioRemoteController::openGuide()
{
    co_await connectForExtra();
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    co_await client->openGuide();
}

QCoro::Task<> VizioRemoteController::rePair()
{
    if (isDisposed())
        co_return;
    QPointer<VizioRemoteController> self(this);
    // The record is cleared and saved before reconnecting because attempt() takes the token from
    // it; an old token left there would lead to a token check instead of a new pairing.
    RemotePairStore::clearPairing(*m_record);
    RemotePairStore::clearTlsCertFp(*m_record);
    co_await saveRecord();
    if (!self)
        co_return;
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    client->setToken(std::nullopt);
    // A TV that was reset shows a new certificate: pairing again trusts it.
    client->dropPinnedCertificate();
    const ConnectRoutine closing = [client]() -> QCoro::Task<> { co_await client->disconnect(); };
    co_await connectAfresh(closing);
}

QCoro::Task<> VizioRemoteController::dispose()
{
    // Withdrawn by hand: the release routine cuts the phase connection before the client is
    // disposed, so the client's last phase no longer reaches onPhase().
    setPinRequest(false);
    QPointer<VizioRemoteController> self(this);
    const std::shared_ptr<VizioSmartCastClient> client = m_client;
    const ConnectRoutine release = [self, client]() -> QCoro::Task<> {
        if (self)
            QObject::disconnect(self->m_phases);
        co_await client->dispose();
    };
    co_await markDisposed(release);
}

} // namespace kelzo::vizio
