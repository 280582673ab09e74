#include "core/remotes/samsung/samsung_remote_controller.h"

#include "core/common/detach.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_record.h"
#include "core/data/remote_pair_store.h"

#include <QPointer>

namespace kelzo::samsung {

namespace {

QString samsungNotReadyText()
{
    return QStringLiteral("Samsung remote is not ready");
}

} // namespace

SamsungRemoteController::SamsungRemoteController(std::shared_ptr<DeviceItem> record, DeviceData *devices,
                                                 std::shared_ptr<SamsungTizenClient> client, QObject *parent)
    : RemoteControllerLifecycle(parent), m_record(record ? std::move(record) : std::make_shared<DeviceItem>()),
      m_devices(devices), m_client(client ? std::move(client) : makeClient(m_record, devices))
{
    QPointer<SamsungRemoteController> self(this);
    m_client->setTokenCallback([self](const QString &token) {
        if (self)
            self->persistToken(token);
    });
    m_phases = connect(m_client.get(), &SamsungTizenClient::phaseChanged, this, &SamsungRemoteController::onPhase);
}

SamsungRemoteController::~SamsungRemoteController()
{
    QObject::disconnect(m_phases);
}

std::shared_ptr<SamsungTizenClient> SamsungRemoteController::makeClient(const std::shared_ptr<DeviceItem> &record,
                                                                        DeviceData *devices)
{
    auto onSeen = remoteCertificatePinner(record, devices);
    return std::make_shared<SamsungTizenClient>(record->ipaddr.isSet() ? record->ipaddr.get() : QString(),
                                                RemotePairStore::readPairToken(*record),
                                                RemotePairStore::readTlsCertFp(*record), std::move(onSeen));
}

void SamsungRemoteController::onPhase(SamsungClientPhase phase)
{
    if (isDisposed())
        return;
    switch (phase) {
    case SamsungClientPhase::disconnected:
        followClientPhase(RemoteConnectionState::idle);
        break;
    case SamsungClientPhase::connecting:
        followClientPhase(RemoteConnectionState::connecting, QStringLiteral("Connecting to Samsung TV\u2026"));
        break;
    case SamsungClientPhase::awaitingTvApproval:
        followClientPhase(RemoteConnectionState::awaitingTvApproval, QStringLiteral("Allow this app on the TV"));
        break;
    case SamsungClientPhase::ready:
        followClientPhase(RemoteConnectionState::ready);
        break;
    case SamsungClientPhase::failed:
        followClientPhase(RemoteConnectionState::failed, QStringLiteral("Samsung connection failed"));
        break;
    }
}

QCoro::Task<> SamsungRemoteController::saveRecord()
{
    co_await saveRemoteRecord(m_devices, *m_record);
}

void SamsungRemoteController::persistToken(const QString &token)
{
    RemotePairStore::writePairToken(*m_record, token);
    if (m_devices && isStoredRemoteRecord(*m_record))
        detach(saveRemoteRecord(m_devices, *m_record), QStringLiteral("Saving the Samsung TV's token"));
}

QCoro::Task<> SamsungRemoteController::persistPower(bool on)
{
    RemotePairStore::writeSamsungPowerOn(*m_record, on);
    co_await saveRecord();
}

QCoro::Task<> SamsungRemoteController::ensureReady()
{
    co_await connectExclusively(&SamsungRemoteController::attempt);
}

QCoro::Task<> SamsungRemoteController::attempt()
{
    if (m_client->phase() == SamsungClientPhase::ready)
        co_return;
    const std::shared_ptr<SamsungTizenClient> client = m_client;
    client->setToken(RemotePairStore::readPairToken(*m_record));
    const ConnectRoutine connecting = [client]() -> QCoro::Task<> { co_await client->connect(); };
    const ForgetRoutine forget = forgetRefusedToken(client, m_record, m_devices);
    co_await connectClient(connecting, kBrand, forget);
}

QCoro::Task<> SamsungRemoteController::send(RemoteKey key)
{
    setLastSendSkipped(false);
    if (isDisposed())
        co_return;
    QPointer<SamsungRemoteController> self(this);
    if (m_client->phase() != SamsungClientPhase::ready)
        co_await ensureReady();
    if (!self)
        throw RemoteError(RemoteErrorKind::state, samsungNotReadyText());
    if (isDisposed() || m_client->phase() != SamsungClientPhase::ready)
        throwNotReady(samsungNotReadyText());

    const bool power = key == RemoteKey::powerOn || key == RemoteKey::powerOff;
    if (power) {
        const bool wantOn = key == RemoteKey::powerOn;
        // Only a state the last power key set may hold a key back: with none
        // stored the toggle goes out, so a TV that answers can be switched off.
        const std::optional<bool> stored = RemotePairStore::readSamsungPowerOn(*m_record);
        if (stored && *stored == wantOn) {
            setLastSendSkipped(true);
            setStatusText(wantOn ? QStringLiteral("Samsung already on") : QStringLiteral("Samsung already off"));
            co_return;
        }
    }
    const std::shared_ptr<SamsungTizenClient> client = m_client;
    co_await client->sendKey(key);
    if (power && self)
        co_await self->persistPower(key == RemoteKey::powerOn);
}

QCoro::Task<> SamsungRemoteController::rePair()
{
    if (isDisposed())
        co_return;
    QPointer<SamsungRemoteController> self(this);
    RemotePairStore::clearPairing(*m_record);
    RemotePairStore::clearTlsCertFp(*m_record);
    co_await saveRecord();
    if (!self)
        co_return;
    const std::shared_ptr<SamsungTizenClient> client = m_client;
    client->setToken(std::nullopt);
    // A TV that was reset shows a new certificate: pairing again trusts it.
    client->dropPinnedCertificate();
    const ConnectRoutine closing = [client]() -> QCoro::Task<> { co_await client->disconnect(); };
    co_await connectAfresh(closing);
}

QCoro::Task<> SamsungRemoteController::dispose()
{
    QPointer<SamsungRemoteController> self(this);
    const std::shared_ptr<SamsungTizenClient> client = m_client;
    const ConnectRoutine release = [self, client]() -> QCoro::Task<> {
        if (self)
            QObject::disconnect(self->m_phases);
        co_await client->dispose();
    };
    co_await markDisposed(release);
}

} // namespace kelzo::samsung
