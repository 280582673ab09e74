#include "core/remotes/samsung/samsung_remote_controller.h"

#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "core/data/remote_pair_store.h"

#include <QPointer>

namespace kelzo::samsung {

namespace {

bool savable(const DeviceItem &record)
{
    return record.id.isSet() && record.id.get() >= 0;
}

QCoro::Task<> saveCopy(DeviceData *devices, DeviceItem copy)
{
    if (!devices || !savable(copy))
        co_return;
    // A failed save leaves the values in memory; the next save writes them.
    co_await devices->updateDevice(copy.id.get(), copy);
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
    const std::weak_ptr<DeviceItem> weak = record;
    auto onSeen = [weak, devices](const QString &fingerprint) {
        const std::shared_ptr<DeviceItem> live = weak.lock();
        if (!live)
            return;
        if (devices)
            hub::RemoteHubStore::persistTlsCertFpBestEffort(*devices, *live, fingerprint);
        else
            RemotePairStore::writeTlsCertFp(*live, fingerprint);
    };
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
        if (connectionState() != RemoteConnectionState::failed) {
            setConnectionState(RemoteConnectionState::idle);
            setStatusText(QString());
        }
        break;
    case SamsungClientPhase::connecting:
        setConnectionState(RemoteConnectionState::connecting);
        setStatusText(QStringLiteral("Connecting to Samsung TV\u2026"));
        break;
    case SamsungClientPhase::awaitingTvApproval:
        setConnectionState(RemoteConnectionState::awaitingTvApproval);
        setStatusText(QStringLiteral("Allow this app on the TV"));
        break;
    case SamsungClientPhase::ready:
        setConnectionState(RemoteConnectionState::ready);
        setStatusText(QString());
        break;
    case SamsungClientPhase::failed:
        setConnectionState(RemoteConnectionState::failed);
        if (statusText().isEmpty())
            setStatusText(QStringLiteral("Samsung connection failed"));
        break;
    }
}

QCoro::Task<> SamsungRemoteController::saveRecord()
{
    co_await saveCopy(m_devices, *m_record);
}

void SamsungRemoteController::persistToken(const QString &token)
{
    RemotePairStore::writePairToken(*m_record, token);
    if (m_devices && savable(*m_record))
        detach(saveCopy(m_devices, *m_record), QStringLiteral("Saving the Samsung TV's token"));
}

QCoro::Task<> SamsungRemoteController::persistPower(bool on)
{
    RemotePairStore::writeSamsungPowerOn(*m_record, on);
    co_await saveRecord();
}

QCoro::Task<> SamsungRemoteController::ensureReady()
{
    QPointer<SamsungRemoteController> self(this);
    const ConnectRoutine routine = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->attempt();
    };
    co_await runExclusiveConnect(routine);
}

QCoro::Task<> SamsungRemoteController::attempt()
{
    if (m_client->phase() == SamsungClientPhase::ready)
        co_return;
    QPointer<SamsungRemoteController> self(this);
    const std::shared_ptr<SamsungTizenClient> client = m_client;
    const std::shared_ptr<DeviceItem> record = m_record;
    client->setToken(RemotePairStore::readPairToken(*record));
    std::exception_ptr failure;
    try {
        co_await client->connect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_lastError = nullptr;
        co_return;
    }
    m_lastError = failure;
    if (isDisposed())
        co_return;
    const RemoteConnectFailure described = describeConnectFailure(failure, kBrand);
    const QString friendly = described.friendly;
    const bool refused = described.pairingRefused;
    if (refused) {
        RemotePairStore::clearPairing(*record);
        client->setToken(std::nullopt);
        co_await saveCopy(m_devices, *record);
        if (!self)
            co_return;
    }
    setTvUnreached(isUnreachedRemoteError(failure));
    setConnectionState(RemoteConnectionState::failed);
    setStatusText(friendly);
}

void SamsungRemoteController::throwNotReady() const
{
    if (m_lastError)
        std::rethrow_exception(m_lastError);
    throw RemoteError(RemoteErrorKind::state, QStringLiteral("Samsung remote is not ready"));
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
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Samsung remote is not ready"));
    if (isDisposed() || m_client->phase() != SamsungClientPhase::ready)
        throwNotReady();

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
    co_await client->disconnect();
    if (!self)
        co_return;
    co_await waitForConnectIdle();
    if (!self)
        co_return;
    co_await ensureReady();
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
