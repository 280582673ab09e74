/*
 * Drives one LG TV through a client that may be shared with the device object. Client phases
 * become connection states, while new keys and certificate fingerprints are written into the
 * controller's own record. Sending a key connects first when needed, and the app, guide and input
 * calls do the same through readyForExtra. Coroutines here copy the client pointer and watch the
 * controller through a QPointer, since the controller can be destroyed during any wait.
 */
#include "core/remotes/lg/lg_remote_controller.h"

#include "core/common/detach.h"
#include "core/net/wake_on_lan.h"
#include "core/remotes/lg/lg_app_table.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_record.h"
#include "core/data/remote_pair_store.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::lg {

namespace {

const QString kBrand = QStringLiteral("LG TV");

QString addressOf(const DeviceItem &record)
{
    return record.ipaddr.isSet() ? record.ipaddr.get() : QString();
}

QCoro::Task<> saveRecord(DeviceData *store, DeviceItem &record)
{
    // The id is read before the wait, so the warning does not touch the record afterwards; -1
    // stands for a record without an id.
    const qint64 id = record.id.isSet() ? record.id.get() : -1;
    const bool saved = co_await saveRemoteRecord(store, record);
    if (!saved)
        qWarning().noquote() << QStringLiteral("LG: the pairing of device %1 was not saved").arg(id);
}

QCoro::Task<bool> wakeByDefault(QString macAddress, QString address)
{
    co_return co_await WakeOnLan::wake(macAddress, address);
}

} // namespace

LgRemoteController::LgRemoteController(DeviceItem record, std::shared_ptr<LgWebOsClient> client, DeviceData *store,
                                       QObject *parent)
    : RemoteControllerLifecycle(parent), m_record(std::move(record)), m_store(store), m_waker(wakeByDefault)
{
    // The parameter has already been moved from, so a new client must be made from m_record.
    m_client = client ? std::move(client) : makeClient(m_record);
    QPointer<LgRemoteController> self(this);
    // A client made by the device object pins into this controller's record
    // too, so that the record saved later with the client key keeps the pin.
    m_client->setOnCertFingerprintSeen([self](const QString &fingerprint) {
        if (self)
            pinRemoteCertificate(self->m_store, self->m_record, fingerprint);
    });
    m_client->onClientKey = [self](const QString &key) {
        if (self)
            self->persistClientKey(key);
    };
    m_client->onPointerAvailability = [self](bool available) {
        if (self)
            self->onPointerAvailability(available);
    };
    // Qt drops this connection when the controller is destroyed; the function callbacks above have
    // no such link and check their QPointer instead.
    connect(m_client.get(), &LgWebOsClient::phaseChanged, this, &LgRemoteController::onPhase);
}

LgRemoteController::~LgRemoteController()
{
    // The client may live on in the device object, so these callbacks are taken off it.
    if (m_client) {
        m_client->onClientKey = {};
        m_client->onPointerAvailability = {};
    }
}

std::shared_ptr<LgWebOsClient> LgRemoteController::makeClient(const DeviceItem &record,
                                                              std::function<void(const QString &)> onCertFingerprintSeen)
{
    // A record without a client key yields an empty key, and one without an address an empty
    // address; neither stops the client from being made.
    LgClientOptions options;
    options.pinnedCertFingerprint = RemotePairStore::readTlsCertFp(record);
    options.onCertFingerprintSeen = std::move(onCertFingerprintSeen);
    return std::make_shared<LgWebOsClient>(RemotePairStore::readClientKey(record).value_or(QString()),
                                           addressOf(record), std::move(options));
}

QString LgRemoteController::connectingText()
{
    return QStringLiteral("Connecting to LG TV\u2026");
}

QString LgRemoteController::approvalText()
{
    return QStringLiteral("Accept the pairing prompt on the TV");
}

QString LgRemoteController::failedText()
{
    return QStringLiteral("LG connection failed");
}

QString LgRemoteController::pointerLimitedText()
{
    return QStringLiteral("Connected (navigation limited \u2014 pointer socket unavailable)");
}

QString LgRemoteController::wakeNeedsMacText()
{
    return QStringLiteral("The LG TV cannot be reached and no valid MAC address is stored, so Wake-on-LAN cannot turn "
                          "it on. Add the TV's MAC address in the device's settings, then try again.");
}

void LgRemoteController::onPhase(LgClientPhase phase)
{
    if (isDisposed())
        return;
    switch (phase) {
    case LgClientPhase::disconnected:
        followClientPhase(RemoteConnectionState::idle);
        break;
    case LgClientPhase::connecting:
        followClientPhase(RemoteConnectionState::connecting, connectingText());
        // A pointer report held from an earlier attempt must not be applied to the new connection.
        m_heldPointerStatus.reset();
        break;
    case LgClientPhase::awaitingTvApproval:
        followClientPhase(RemoteConnectionState::awaitingTvApproval, approvalText());
        break;
    case LgClientPhase::ready:
        followClientPhase(RemoteConnectionState::ready);
        // If the pointer was reported unavailable while still connecting, false was held; it is
        // applied only after the ready state is set, and the limited-navigation text then shows.
        if (m_heldPointerStatus) {
            const bool available = *m_heldPointerStatus;
            m_heldPointerStatus.reset();
            applyPointerStatus(available);
        }
        break;
    case LgClientPhase::failed:
        followClientPhase(RemoteConnectionState::failed, failedText());
        break;
    }
}

void LgRemoteController::onPointerAvailability(bool available)
{
    if (isDisposed())
        return;
    // The client reports the pointer at once; its phases come a turn later.
    if (connectionState() == RemoteConnectionState::ready)
        applyPointerStatus(available);
    else
        m_heldPointerStatus = available;
}

void LgRemoteController::applyPointerStatus(bool available)
{
    if (isDisposed())
        return;
    // Only the limited-navigation text is cleared when the pointer returns, so another status such
    // as "LG already on" stays.
    if (!available)
        setStatusText(pointerLimitedText());
    else if (statusText() == pointerLimitedText())
        setStatusText(QString());
}

void LgRemoteController::persistClientKey(const QString &key)
{
    // The record in memory changes first, so the next connect finds the key even if nothing can be
    // saved.
    RemotePairStore::writeClientKey(m_record, key);
    saveRecordInBackground();
}

void LgRemoteController::saveRecordInBackground()
{
    // Without a store, or for a record that is not a stored one, the pairing lives in memory only.
    if (!m_store || !isStoredRemoteRecord(m_record))
        return;
    detach(saveRecord(m_store, m_record), QStringLiteral("LG: saving the pairing"));
}

QCoro::Task<> LgRemoteController::ensureReady()
{
    co_await connectExclusively(&LgRemoteController::connectOnce);
}

QCoro::Task<> LgRemoteController::connectOnce()
{
    if (m_client->phase() == LgClientPhase::ready)
        co_return;
    QPointer<LgRemoteController> self(this);
    const std::shared_ptr<LgWebOsClient> client = m_client;
    // The key is read from the record for each attempt, because pairing or forgetting may have
    // changed it since the client was made.
    client->setClientKey(RemotePairStore::readClientKey(m_record).value_or(QString()));
    // A coroutine lambda reads its captures from the closure object, so both routines are named
    // locals that last until the wait ends.
    const ConnectRoutine connecting = [client]() -> QCoro::Task<> { co_await client->connect(); };
    const ForgetRoutine forget = [self, client]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // The TV refused or revoked the key: the next attempt registers afresh and the TV prompts again.
        RemotePairStore::clearPairing(self->m_record);
        // The record and the live client must lose the key together, or the client would go on
        // offering the refused one.
        client->setClientKey(QString());
        co_await saveRecord(self->m_store, self->m_record);
        // The controller may have been destroyed or disposed during the save, and then the answer
        // is false.
        co_return self && !self->isDisposed();
    };
    co_await connectClient(connecting, kBrand, forget);
}

QCoro::Task<> LgRemoteController::send(RemoteKey key)
{
    // Clears the mark of an earlier skipped power key, so it cannot be taken for this key's
    // outcome.
    setLastSendSkipped(false);
    if (isDisposed())
        co_return;
    QPointer<LgRemoteController> self(this);
    const std::shared_ptr<LgWebOsClient> client = m_client;
    const bool power = key == RemoteKey::powerOn || key == RemoteKey::powerOff;
    const bool wol = RemotePairStore::readWolEnabled(m_record);
    // A text that is no MAC address wakes nothing, so it counts as none.
    QString mac = RemotePairStore::readMacAddress(m_record).value_or(QString());
    if (!WakeOnLanMac::parseMac(mac))
        mac.clear();
    // The wake runs detached, so the connection attempt below starts without waiting for its
    // result.
    if (key == RemoteKey::powerOn && wol && !mac.isEmpty() && m_waker) {
        QCoro::Task<bool> waking = m_waker(mac, addressOf(m_record));
        detach(std::move(waking), QStringLiteral("LG: Wake-on-LAN"));
    }
    if (client->phase() != LgClientPhase::ready) {
        co_await ensureReady();
        if (!self)
            co_return;
    }
    // Still not ready, there are three outcomes: powerOn with Wake-on-LAN and a valid MAC returns
    // quietly, powerOn with Wake-on-LAN but no valid MAC reports the missing address, and any
    // other case reports that the remote is not ready.
    if (isDisposed() || client->phase() != LgClientPhase::ready) {
        if (key == RemoteKey::powerOn && wol) {
            // The packet is on its way: the TV answers once it is up.
            if (!mac.isEmpty())
                co_return;
            throw RemoteError(RemoteErrorKind::plain, wakeNeedsMacText());
        }
        throwNotReady(QStringLiteral("LG remote is not ready"));
    }
    // Power keys ask the TV for its state first: powerOn with state on is skipped and marked as
    // such, while powerOff with an unknown state is still sent.
    if (power) {
        const LgPower state = co_await client->readPowerOn();
        if (!self)
            co_return;
        // Only a state the TV reported is trusted: an unknown one sends the key.
        const bool already = key == RemoteKey::powerOn ? state == LgPower::on : state == LgPower::off;
        if (already) {
            setLastSendSkipped(true);
            setStatusText(key == RemoteKey::powerOn ? QStringLiteral("LG already on") : QStringLiteral("LG already off"));
            co_return;
        }
    }
    co_await client->sendKey(key);
}

QCoro::Task<> LgRemoteController::rePair()
{
    if (isDisposed())
        co_return;
    QPointer<LgRemoteController> self(this);
    const std::shared_ptr<LgWebOsClient> client = m_client;
    // Unlike the forget routine in connectOnce, this also drops the stored certificate
    // fingerprint, and it saves both changes before reconnecting.
    RemotePairStore::clearPairing(m_record);
    RemotePairStore::clearTlsCertFp(m_record);
    co_await saveRecord(m_store, m_record);
    if (!self)
        co_return;
    client->setClientKey(QString());
    // The record no longer pins the TV, so neither does the live client: the next certificate is pinned anew.
    client->setPinnedCertFingerprint(std::nullopt);
    const ConnectRoutine closing = [client]() -> QCoro::Task<> { co_await client->disconnect(); };
    co_await connectAfresh(closing);
}

QCoro::Task<> LgRemoteController::dispose()
{
    const std::shared_ptr<LgWebOsClient> client = m_client;
    QPointer<LgRemoteController> self(this);
    const ConnectRoutine release = [self, client]() -> QCoro::Task<> {
        // Signals are cut before the client is disposed, so its closing phases do not reach
        // onPhase. The check matters because a null receiver would make this call disconnect every
        // receiver of the client.
        if (self)
            QObject::disconnect(client.get(), nullptr, self, nullptr);
        co_await client->dispose();
    };
    co_await markDisposed(release);
}

QCoro::Task<bool> LgRemoteController::readyForExtra()
{
    QPointer<LgRemoteController> self(this);
    if (m_client->phase() != LgClientPhase::ready)
        co_await ensureReady();
    // True means only that the controller still exists after the wait, not that the client is
    // ready.
    co_return bool(self);
}

QCoro::Task<> LgRemoteController::launchApp(QString name)
{
    // Copied before the wait, because m_client cannot be read once the controller is gone.
    const std::shared_ptr<LgWebOsClient> client = m_client;
    const bool here = co_await readyForExtra();
    if (!here)
        co_return;
    // A name missing from the table is passed on as an app id itself: "prime" becomes "amazon",
    // while a full webOS id goes through unchanged.
    const QString appId = LgAppTable::appIdFor(name).value_or(name);
    co_await client->launchApp(appId);
}

QCoro::Task<> LgRemoteController::openGuide()
{
    const std::shared_ptr<LgWebOsClient> client = m_client;
    const bool here = co_await readyForExtra();
    if (here)
        co_await client->openGuide();
}

QCoro::Task<> LgRemoteController::showInputPicker()
{
    const std::shared_ptr<LgWebOsClient> client = m_client;
    const bool here = co_await readyForExtra();
    // Nothing is sent if the controller was destroyed while connecting.
    if (here)
        co_await client->showInputPicker();
}

} // namespace kelzo::lg
