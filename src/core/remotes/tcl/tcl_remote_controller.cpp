#include "core/remotes/tcl/tcl_remote_controller.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/remotes/androidtv/atv_remote_client.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/tcl/family.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_record.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_adb_client.h"
#include "core/remotes/tcl/tcl_key_maps.h"
#include "core/remotes/tcl/tcl_lan_client.h"
#include "core/remotes/tcl/tcl_remote_failure.h"
#include "platform/adb_client.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace kelzo::tcl {

namespace {

QCoro::Task<> saveRecord(DeviceData *devices, std::shared_ptr<DeviceItem> record)
{
    const qint64 id = record->id.isSet() ? record->id.get() : -1;
    try {
        if (!co_await saveRemoteRecord(devices, *record))
            qInfo().noquote() << QStringLiteral("TCL: the record of device %1 was not saved").arg(id);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("TCL: saving device %1 failed: ").arg(id) + remoteErrorTextForm(e);
    }
}

QCoro::Task<> markPaired(QPointer<TclRemoteController> controller, DeviceData *devices, std::shared_ptr<DeviceItem> record)
{
    RemotePairStore::writeAtvPaired(*record);
    if (controller)
        co_await saveRecord(devices, record);
}

} // namespace

QString tclTransportName(TclTransport transport)
{
    switch (transport) {
    case TclTransport::atv: return QStringLiteral("atv");
    case TclTransport::lan: return QStringLiteral("lan");
    case TclTransport::adb: return QStringLiteral("adb");
    }
    return QString();
}

struct TclRemoteController::PinRequest
{
    SignalLatch done;
    QTimer timer;
    std::optional<QString> code;
    bool cancelled = false;
};

QString TclRemoteController::brandOf(const DeviceItem &record)
{
    return record.kvId.isSet() && record.kvId.get() == kGoogleTvKind ? QStringLiteral("Google TV")
                                                                             : QStringLiteral("TCL TV");
}

TclRemoteController::TclRemoteController(std::shared_ptr<DeviceItem> record, TclRemoteServices services,
                                         std::shared_ptr<TclLanClient> lanClient, QObject *parent)
    : RemoteControllerLifecycle(parent), m_record(std::move(record)), m_services(std::move(services))
{
    if (!m_record)
        m_record = std::make_shared<DeviceItem>();
    m_brand = brandOf(*m_record);
    if (!m_services.adb) {
        m_ownAdb = std::make_shared<AdbService>();
        m_services.adb = m_ownAdb.get();
    }
    const std::optional<QString> storedPhoneId = RemotePairStore::readTclPhoneId(*m_record);
    m_lan = lanClient ? std::move(lanClient) : makeLanClient(storedPhoneId.value_or(TclLanClient::randomPhoneId()));
    m_adb = makeAdbClient();
    buildAtvClient();
    if (!storedPhoneId) {
        RemotePairStore::writeTclPhoneId(*m_record, m_lan->phoneId());
        saveInBackground();
    }
}

TclRemoteController::~TclRemoteController()
{
    if (m_pin) {
        m_pin->cancelled = true;
        m_pin->done.release();
    }
}

QString TclRemoteController::connectedText(TclTransport transport)
{
    switch (transport) {
    case TclTransport::atv: return QStringLiteral("Connected via Google TV Remote");
    case TclTransport::lan: return QStringLiteral("Connected via TCL LAN");
    case TclTransport::adb: return QStringLiteral("Connected via ADB");
    }
    return QString();
}

QList<TclTransport> TclRemoteController::transportOrder(const std::optional<QString> &stored)
{
    if (stored == QStringLiteral("lan"))
        return {TclTransport::lan, TclTransport::atv, TclTransport::adb};
    if (stored == QStringLiteral("adb"))
        return {TclTransport::adb, TclTransport::atv, TclTransport::lan};
    return {TclTransport::atv, TclTransport::adb, TclTransport::lan};
}

QString TclRemoteController::host() const
{
    return m_record->ipaddr.isSet() ? m_record->ipaddr.get() : QString();
}

std::shared_ptr<TclLanClient> TclRemoteController::makeLanClient(const QString &phoneId) const
{
    auto lan = std::make_shared<TclLanClient>(host(), phoneId);
    lan->setPort(m_services.lanPort);
    return lan;
}

std::shared_ptr<TclAdbClient> TclRemoteController::makeAdbClient() const
{
    auto adb = std::make_shared<TclAdbClient>(host(), m_record, m_services.adb, m_services.devices);
    adb->setPort(m_services.adbPort);
    return adb;
}

void TclRemoteController::buildAtvClient()
{
    androidtv::AtvRemoteClient::Options options;
    options.host = host();
    options.certPem = RemotePairStore::readAtvCertPem(*m_record).value_or(QString());
    options.keyPem = RemotePairStore::readAtvKeyPem(*m_record).value_or(QString());
    options.paired = RemotePairStore::readAtvPaired(*m_record);
    options.pinnedCertFingerprint = RemotePairStore::readTlsCertFp(*m_record);
    options.pairingPort = m_services.atvPairingPort;
    options.controlPort = m_services.atvControlPort;
    QPointer<TclRemoteController> self(this);
    DeviceData *devices = m_services.devices;
    const std::shared_ptr<DeviceItem> record = m_record;
    options.onCertFingerprintSeen = [self, devices, record](const QString &fingerprint) {
        if (self)
            pinRemoteCertificate(devices, *record, fingerprint);
    };
    options.onPaired = [self, devices, record]() { return markPaired(self, devices, record); };
    options.requestPin = [self]() { return pinFrom(self); };
    m_atv = std::make_shared<androidtv::AtvRemoteClient>(std::move(options));
}

bool TclRemoteController::isConnected(TclTransport transport) const
{
    switch (transport) {
    case TclTransport::atv: return m_atv && m_atv->isConnected();
    case TclTransport::lan: return m_lan && m_lan->isConnected();
    case TclTransport::adb: return m_adb && m_adb->isConnected();
    }
    return false;
}

void TclRemoteController::setAwaitingPin(bool awaiting)
{
    if (isDisposed() || m_awaitingPin == awaiting)
        return;
    m_awaitingPin = awaiting;
    Q_EMIT awaitingPinChanged(awaiting);
}

void TclRemoteController::saveInBackground()
{
    detach(saveRecord(m_services.devices, m_record), QStringLiteral("TCL: saving the device record"));
}

QCoro::Task<> TclRemoteController::save()
{
    co_await saveRecord(m_services.devices, m_record);
}

// --- connecting ---

QCoro::Task<> TclRemoteController::ensureReady()
{
    co_await connectExclusively(&TclRemoteController::connectAll);
}

QCoro::Task<> TclRemoteController::connectAll()
{
    QPointer<TclRemoteController> self(this);
    if (m_current && connectionState() == RemoteConnectionState::ready && isConnected(*m_current))
        co_return;
    co_await drainAdbQueue();
    if (!self || isDisposed())
        co_return;
    setConnectionState(RemoteConnectionState::connecting);
    const QList<TclTransport> order = transportOrder(RemotePairStore::readTransport(*m_record));
    // Unreached only when no transport found the set at its address.
    bool reached = false;
    for (const TclTransport transport : order) {
        std::exception_ptr failure;
        try {
            co_await connectWithUi(transport);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || isDisposed())
            co_return;
        if (!failure) {
            m_current = transport;
            RemotePairStore::writeTransport(*m_record, tclTransportName(transport));
            co_await save();
            if (!self || isDisposed())
                co_return;
            m_lastError = nullptr;
            setConnectionState(RemoteConnectionState::ready);
            setStatusText(connectedText(transport));
            qInfo().noquote() << QStringLiteral("TCL: connected via %1").arg(tclTransportName(transport));
            co_return;
        }
        m_lastError = failure;
        reached = reached || !isUnreachedRemoteError(failure);
        qInfo().noquote() << QStringLiteral("TCL: %1 failed: %2").arg(tclTransportName(transport), tclFriendlyError(failure, brand()));
        co_await disposeClient(transport);
        if (!self || isDisposed())
            co_return;
    }
    m_current.reset();
    setTvUnreached(!reached);
    setConnectionState(RemoteConnectionState::failed);
    setStatusText(tclFriendlyError(m_lastError, brand()));
}

QCoro::Task<> TclRemoteController::connectWithUi(TclTransport transport)
{
    switch (transport) {
    case TclTransport::adb:
        setConnectionState(RemoteConnectionState::awaitingTvApproval);
        setStatusText(tclAdbApprovalText());
        break;
    case TclTransport::lan:
        setStatusText(QStringLiteral("Connecting TCL LAN at ") + host() + QStringLiteral("\u2026"));
        setConnectionState(RemoteConnectionState::connecting);
        break;
    case TclTransport::atv:
        setConnectionState(RemoteConnectionState::awaitingTvApproval);
        setStatusText(RemotePairStore::readAtvPaired(*m_record)
                          ? QStringLiteral("Connecting Google TV Remote\u2026")
                          : QStringLiteral("Pair Google TV Remote \u2014 enter the code on the TV"));
        break;
    }
    co_await connectTransport(transport);
}

QCoro::Task<> TclRemoteController::connectTransport(TclTransport transport)
{
    QPointer<TclRemoteController> self(this);
    if (transport == TclTransport::adb) {
        const std::shared_ptr<TclAdbClient> adb = m_adb;
        co_await adb->connect();
        co_return;
    }
    if (transport == TclTransport::lan) {
        const std::shared_ptr<TclLanClient> lan = m_lan;
        co_await lan->connect();
        co_return;
    }
    if (!RemotePairStore::readAtvCertPem(*m_record) || !RemotePairStore::readAtvKeyPem(*m_record)) {
        const androidtv::AtvIdentity identity = co_await androidtv::AtvRemoteCert::generateIdentity();
        if (!self || isDisposed())
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("TCL remote disposed"));
        RemotePairStore::writeAtvIdentity(*m_record, identity.certPem, identity.keyPem);
        co_await save();
        if (!self || isDisposed())
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("TCL remote disposed"));
    }
    const std::shared_ptr<androidtv::AtvRemoteClient> old = m_atv;
    co_await old->dispose();
    if (!self || isDisposed())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("TCL remote disposed"));
    buildAtvClient();
    const std::shared_ptr<androidtv::AtvRemoteClient> atv = m_atv;
    co_await atv->connect();
}

QCoro::Task<> TclRemoteController::disposeClient(TclTransport transport)
{
    try {
        if (transport == TclTransport::lan) {
            const std::shared_ptr<TclLanClient> lan = m_lan;
            co_await lan->dispose();
        } else if (transport == TclTransport::adb) {
            const std::shared_ptr<TclAdbClient> adb = m_adb;
            co_await adb->dispose();
        } else {
            const std::shared_ptr<androidtv::AtvRemoteClient> atv = m_atv;
            co_await atv->dispose();
        }
    } catch (const std::exception &) {
        // A client that fails to close is dropped all the same.
    }
}

QCoro::Task<QString> TclRemoteController::requestAtvPin()
{
    QPointer<TclRemoteController> self(this);
    setConnectionState(RemoteConnectionState::awaitingTvApproval);
    setStatusText(QStringLiteral("Enter the pairing code shown on the TV"));
    if (m_pin) {
        m_pin->cancelled = true;
        m_pin->done.release();
    }
    const auto request = std::make_shared<PinRequest>();
    m_pin = request;
    setAwaitingPin(true);
    request->timer.setSingleShot(true);
    SignalLatch *done = &request->done;
    QObject::connect(&request->timer, &QTimer::timeout, done, [done] { done->release(); });
    request->timer.start(m_services.pinTimeout);
    if (!request->done.isReleased())
        co_await qCoro(&request->done, &SignalLatch::released);
    request->timer.stop();
    if (self) {
        if (m_pin == request)
            m_pin.reset();
        setAwaitingPin(false);
    }
    if (request->code)
        co_return *request->code;
    if (request->cancelled || !self)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Pairing cancelled"));
    throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("no pairing PIN was entered"),
                      int(m_services.pinTimeout.count()));
}

QCoro::Task<QString> TclRemoteController::pinFrom(QPointer<TclRemoteController> controller)
{
    if (!controller)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Pairing cancelled"));
    const QString code = co_await controller->requestAtvPin();
    co_return code;
}

void TclRemoteController::submitAtvPin(const QString &code)
{
    if (!m_pin || m_pin->done.isReleased())
        return;
    m_pin->code = code.trimmed();
    m_pin->done.release();
}

// --- sending ---

QCoro::Task<> TclRemoteController::readyOrThrow()
{
    QPointer<TclRemoteController> self(this);
    if (!m_current || connectionState() != RemoteConnectionState::ready)
        co_await ensureReady();
    if (!self || isDisposed())
        throw tclNotReadyError();
    if (!m_current) {
        if (m_lastError)
            std::rethrow_exception(m_lastError);
        throw tclNotReadyError();
    }
}

QCoro::Task<> TclRemoteController::send(RemoteKey key)
{
    if (isDisposed())
        co_return;
    QPointer<TclRemoteController> self(this);
    setLastSendSkipped(false);
    if (key == RemoteKey::powerOn) {
        const auto wake = m_services.wake ? m_services.wake : hub::RemoteControllerPool::wakeIfStored;
        detach(wake(*m_record), QStringLiteral("TCL: Wake-on-LAN"));
    }
    co_await readyOrThrow();
    if (!self)
        co_return;
    if (key == RemoteKey::powerOn || key == RemoteKey::powerOff) {
        co_await sendPower(key);
        co_return;
    }
    const TclTransport transport = *m_current;
    if (transport == TclTransport::lan && !TclLanKeyMap::code(key)) {
        const Step step = [self, key]() -> QCoro::Task<> {
            if (self)
                co_await self->sendViaAdbOnce(key);
        };
        co_await runOnAdbQueue(step);
        co_return;
    }
    co_await sendWithReconnect(transport, key);
}

QCoro::Task<> TclRemoteController::sendOnTransport(TclTransport transport, RemoteKey key)
{
    if (transport == TclTransport::adb) {
        const std::shared_ptr<TclAdbClient> adb = m_adb;
        co_await adb->sendKey(key);
    } else if (transport == TclTransport::lan) {
        const std::shared_ptr<TclLanClient> lan = m_lan;
        co_await lan->sendKey(key);
    } else {
        const std::shared_ptr<androidtv::AtvRemoteClient> atv = m_atv;
        co_await atv->sendKey(key);
    }
}

QCoro::Task<> TclRemoteController::sendWithReconnect(TclTransport transport, RemoteKey key)
{
    QPointer<TclRemoteController> self(this);
    std::exception_ptr failure;
    bool unsupported = false;
    try {
        co_await sendOnTransport(transport, key);
    } catch (const std::exception &e) {
        failure = std::current_exception();
        unsupported = isUnsupportedRemoteError(e);
    }
    if (!self)
        co_return;
    if (!failure) {
        co_await afterSuccessfulSend(key);
        co_return;
    }
    if (unsupported)
        std::rethrow_exception(failure);
    if (isConnected(transport)) {
        setStatusText(tclFriendlyError(failure, brand()));
        std::rethrow_exception(failure);
    }
    // The connection broke: once more on the same transport before giving up.
    setStatusText(transport == TclTransport::lan ? QStringLiteral("Reconnecting TCL LAN\u2026") : tclAdbApprovalText());
    std::exception_ptr again;
    try {
        co_await connectTransport(transport);
        if (self)
            co_await sendOnTransport(transport, key);
    } catch (...) {
        again = std::current_exception();
    }
    if (!self)
        co_return;
    if (again) {
        m_current.reset();
        m_lastError = again;
        setConnectionState(RemoteConnectionState::failed);
        setStatusText(tclFriendlyError(again, brand()));
        std::rethrow_exception(again);
    }
    co_await afterSuccessfulSend(key);
}

QCoro::Task<> TclRemoteController::afterSuccessfulSend(RemoteKey key)
{
    QPointer<TclRemoteController> self(this);
    if (key == RemoteKey::powerOn || key == RemoteKey::powerOff) {
        RemotePairStore::writeTclPowerOn(*m_record, key == RemoteKey::powerOn);
        co_await save();
        if (!self)
            co_return;
    }
    if (m_current) {
        setConnectionState(RemoteConnectionState::ready);
        setStatusText(connectedText(*m_current));
    }
}

QCoro::Task<std::optional<bool>> TclRemoteController::resolvePowerOn()
{
    QPointer<TclRemoteController> self(this);
    if (isConnected(TclTransport::atv))
        if (const std::optional<bool> on = m_atv->readPowerOn())
            co_return on;
    if (isConnected(TclTransport::adb)) {
        const std::shared_ptr<TclAdbClient> adb = m_adb;
        try {
            const std::optional<bool> on = co_await adb->readPowerOn();
            if (on)
                co_return on;
        } catch (const std::exception &) {
            // The stored state below is the fallback.
        }
        if (!self)
            co_return std::nullopt;
    }
    co_return RemotePairStore::readTclPowerOn(*m_record);
}

QCoro::Task<> TclRemoteController::sendPower(RemoteKey key)
{
    QPointer<TclRemoteController> self(this);
    const bool wantOn = key == RemoteKey::powerOn;
    const std::optional<bool> on = co_await resolvePowerOn();
    if (!self || isDisposed() || !m_current)
        throw tclNotReadyError();
    if (on && *on == wantOn) {
        RemotePairStore::writeTclPowerOn(*m_record, *on);
        co_await save();
        if (!self)
            co_return;
        setLastSendSkipped(true);
        setStatusText(wantOn ? QStringLiteral("TCL already on") : QStringLiteral("TCL already off"));
        co_return;
    }
    const TclTransport transport = *m_current;
    if (transport != TclTransport::lan) {
        co_await sendWithReconnect(transport, key);
        co_return;
    }
    // The LAN power code toggles: the discrete key over ADB first.
    std::exception_ptr adbFailure;
    try {
        const Step step = [self, key]() -> QCoro::Task<> {
            if (self)
                co_await self->sendViaAdbOnce(key);
        };
        co_await runOnAdbQueue(step);
    } catch (...) {
        adbFailure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!adbFailure)
        co_return;
    if (!on) {
        // Toggling a set whose state nobody knows may do the opposite of what was asked.
        const RemoteError refused(RemoteErrorKind::plain,
                                  QStringLiteral("The TV's power state is unknown and ADB is not available, so the "
                                                 "TCL LAN power key (a toggle) was not sent. Allow USB debugging on "
                                                 "the TV to switch power reliably."));
        setStatusText(tclFriendlyError(refused, brand()));
        throw refused;
    }
    co_await sendWithReconnect(TclTransport::lan, key);
}

// --- re-pairing and disposal ---

QCoro::Task<> TclRemoteController::disposeClients()
{
    const std::shared_ptr<TclLanClient> lan = m_lan;
    const std::shared_ptr<TclAdbClient> adb = m_adb;
    const std::shared_ptr<androidtv::AtvRemoteClient> atv = m_atv;
    if (m_pin) {
        m_pin->cancelled = true;
        m_pin->done.release();
    }
    try {
        co_await lan->dispose();
    } catch (const std::exception &) {
    }
    try {
        co_await adb->dispose();
    } catch (const std::exception &) {
    }
    try {
        co_await atv->dispose();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> TclRemoteController::rePair()
{
    if (isDisposed())
        co_return;
    QPointer<TclRemoteController> self(this);
    m_current.reset();
    setConnectionState(RemoteConnectionState::connecting);
    setStatusText(QStringLiteral("Re-pairing\u2026"));
    co_await disposeClients();
    if (!self || isDisposed())
        co_return;
    co_await waitForConnectIdle();
    if (!self || isDisposed())
        co_return;
    co_await drainAdbQueue();
    if (!self || isDisposed())
        co_return;
    co_await disposeClients();
    if (!self || isDisposed())
        co_return;

    DeviceItem &record = *m_record;
    const std::optional<QMap<QString, QString>> adbKey = RemotePairStore::readAdbKey(record);
    const bool adbKeyApproved = RemotePairStore::readAdbKeyApproved(record);
    const std::optional<bool> tclPower = RemotePairStore::readTclPowerOn(record);
    const std::optional<bool> samsungPower = RemotePairStore::readSamsungPowerOn(record);
    const std::optional<QString> certPem = RemotePairStore::readAtvCertPem(record);
    const std::optional<QString> keyPem = RemotePairStore::readAtvKeyPem(record);
    RemotePairStore::clearPairing(record);
    RemotePairStore::clearTlsCertFp(record);
    if (adbKey) {
        RemotePairStore::writeAdbKey(record, *adbKey);
        if (adbKeyApproved)
            RemotePairStore::writeAdbKeyApproved(record);
    }
    if (certPem && keyPem)
        RemotePairStore::writeAtvIdentity(record, *certPem, *keyPem, false);
    RemotePairStore::writeTclPowerOn(record, tclPower);
    RemotePairStore::writeSamsungPowerOn(record, samsungPower);
    const QString phoneId = TclLanClient::randomPhoneId();
    RemotePairStore::writeTclPhoneId(record, phoneId);

    m_lan = makeLanClient(phoneId);
    m_adb = makeAdbClient();
    buildAtvClient();
    co_await save();
    if (!self || isDisposed())
        co_return;
    co_await ensureReady();
}

QCoro::Task<> TclRemoteController::dispose()
{
    QPointer<TclRemoteController> self(this);
    const ConnectRoutine release = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->disposeClients();
    };
    co_await markDisposed(release);
}

} // namespace kelzo::tcl
