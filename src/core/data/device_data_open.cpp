// Opening the device store: retries, health check, quarantine, fallback.
#include "core/crypto/aes_gcm.h"
#include "core/data/device_data.h"
#include "core/data/device_data_state.h"
#include "core/data/store_log.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <chrono>

namespace kelzo {

using device_store::state;

namespace {

class DevicesKeyUnavailable : public KvStoreError
{
public:
    using KvStoreError::KvStoreError;
};


// The key of the devices box from the OS secret store, made on first use. A
// key is never made for a sealed box whose key cannot be found: that would
// lock its records away for good.
QCoro::Task<QByteArray> devicesKey()
{
    SecretStore &store = secretStore();
    const auto read = co_await store.readSecret(DeviceData::kDevicesKeyName);
    if (read.status == SecretStore::ReadStatus::Found) {
        if (read.secret.size() != crypto::kAesGcmKeyBytes)
            throw DevicesKeyUnavailable(QStringLiteral("the stored key of the device list is malformed"));
        co_return read.secret;
    }
    if (read.status == SecretStore::ReadStatus::Unavailable)
        throw DevicesKeyUnavailable(QStringLiteral("the secret store cannot give the key of the device list now"));
    if (KvStore::fileIsSealed(AppPaths::documents(), DeviceData::kDevicesBox))
        throw DevicesKeyUnavailable(QStringLiteral("the key of the encrypted device list is missing from the secret store"));
    QByteArray key = crypto::aesGcmNewKey();
    if (!co_await store.writeSecret(DeviceData::kDevicesKeyName, key))
        throw KvStoreError(QStringLiteral("the key of the device list cannot be stored"));
    storeLog(QStringLiteral("Made a new key for the device list"));
    co_return key;
}

QString quarantineStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).replace(u':', u'-');
}

} // namespace

std::shared_ptr<KvBox> DeviceData::devicesBox() { return state().devices; }
std::shared_ptr<KvBox> DeviceData::settingsBox() { return state().settings; }
bool DeviceData::hasDevicesBox() { return state().devices && state().devices->isOpen(); }

QCoro::Task<void> DeviceData::_openStoreBoxes()
{
    auto &s = state();
    if (KvStore::isBoxOpen(kDevicesBox)) {
        s.devices = KvStore::box(kDevicesBox);
    } else {
        KvStore::init(AppPaths::documents());
        s.keyUnavailable = false;
        try {
            s.devicesKey = co_await devicesKey();
        } catch (const DevicesKeyUnavailable &) {
            s.keyUnavailable = true;
            throw;
        }
        s.devices = KvStore::openBox(kDevicesBox, s.devicesKey);
    }
    s.settings = KvStore::isBoxOpen(kSettingsBox) ? KvStore::box(kSettingsBox) : KvStore::openBox(kSettingsBox);
    storeLog(QStringLiteral("Device store initialised"));
}

bool DeviceData::_verifyDatabaseHealth()
{
    auto box = state().devices;
    if (!box || !box->isOpen())
        return false;
    try {
        box->get(QStringLiteral("health_check"), Json("ok"));
        return true;
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Database health check failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

QCoro::Task<void> DeviceData::initDatabase()
{
    auto &s = state();
    if (s.opened && hasDevicesBox()) {
        if (_verifyDatabaseHealth())
            co_return;
        storeWarn(QStringLiteral("Database health check failed, reinitializing..."));
        s.opened = false;
    }
    for (int attempt = 1; attempt <= int(openRetryDelaysMs.size()); ++attempt) {
        const int wait_ms = openRetryDelaysMs[attempt - 1];
        if (attempt > 1 && wait_ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait_ms));
        try {
            co_await _openStoreBoxes();
            if (hasDevicesBox()) {
                s.opened = true;
                storageFallbackMode.setValue(false);
                co_return;
            }
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("Opening the device store failed (attempt %1): %2")
                         .arg(attempt)
                         .arg(QString::fromUtf8(e.what())));
        }
    }
    const bool moved = _quarantineStoreFiles();
    s.devices.reset();
    s.settings.reset();
    s.opened = true;
    storageFallbackMode.setValue(true);
    if (moved)
        storeWarn(QStringLiteral("Device store unavailable after retries; the boxes were quarantined and the "
                                "in-memory fallback is active"));
    else
        storeWarn(QStringLiteral("Device store unavailable after retries; the box files are still locked by another "
                                "process or a file-sync service; the in-memory fallback is active and the existing "
                                "data was left in place"));
}

bool DeviceData::_quarantineStoreFiles()
{
    auto &s = state();
    bool moved = false;
    try {
        for (const QString &name : {kDevicesBox, kSettingsBox})
            if (KvStore::isBoxOpen(name))
                KvStore::closeBox(name);
        if (s.keyUnavailable) {
            storeWarn(QStringLiteral("The device list cannot be opened without its key; no file is moved aside"));
            return false;
        }
        const QString folder = AppPaths::documents();
        const QString stamp = quarantineStamp();
        for (const QString &name : {kDevicesBox, kSettingsBox}) {
            const QString dataPath = KvStore::dataFilePath(folder, name);
            if (!QFile::exists(dataPath) && !QFile::exists(KvStore::lockFilePath(folder, name)))
                continue;
            // A live second instance keeps its files; so does a box that opens.
            if (KvStore::isLockedByOtherProcess(folder, name)) {
                storeWarn(QStringLiteral("Box %1 is in use by another process; its files stay in place").arg(name));
                continue;
            }
            try {
                KvStore::init(folder);
                KvStore::openBox(name, name == kDevicesBox ? s.devicesKey : QByteArray());
                KvStore::closeBox(name);
                storeWarn(QStringLiteral("Box %1 opens on its own; its files stay in place").arg(name));
                continue;
            } catch (const KvBoxLockedError &) {
                continue;
            } catch (const KvStoreError &) {
            }
            for (const QString &path : {dataPath, KvStore::lockFilePath(folder, name)}) {
                if (!QFile::exists(path))
                    continue;
                QFile file(path);
                if (!file.rename(path + QStringLiteral(".corrupt-") + stamp)) {
                    storeWarn(QStringLiteral("Quarantine rename failed for %1: %2").arg(path, file.errorString()));
                    continue;
                }
                moved = true;
                storeWarn(QStringLiteral("Quarantined %1 (preserved as .corrupt-%2)").arg(path, stamp));
                // SQLite's side files travel with the data file so the copy stays readable.
                if (path == dataPath)
                    for (const char *suffix : {"-wal", "-shm", "-journal"})
                        if (QFile::exists(path + QLatin1String(suffix)))
                            QFile::rename(path + QLatin1String(suffix),
                                          path + QStringLiteral(".corrupt-") + stamp + QLatin1String(suffix));
            }
        }
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Quarantine failed: ") + QString::fromUtf8(e.what()));
    }
    return moved;
}

void DeviceData::resetForTesting()
{
    auto &s = state();
    if (s.devices)
        s.devices->close();
    if (s.settings)
        s.settings->close();
    KvStore::closeAll();
    s = device_store::State();
    allDevices.clear();
    allDemoDevices.clear();
    catalogMismatches.clear();
    deviceListVersion.setValue(0);
    storageFallbackMode.setValue(false);
    beforeDeviceDeleted = nullptr;
    claimedRemoteIds = nullptr;
    openRetryDelaysMs = {0, 250, 1000, 3000};
}

} // namespace kelzo
