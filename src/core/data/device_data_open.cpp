// Opening the device store: retries, health check, quarantine, fallback.
#include "core/services/service_provider.h"
#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/crypto/aes_gcm.h"
#include "core/data/device_data.h"
#include "core/data/device_data_files.h"
#include "core/data/device_data_state.h"
#include "core/data/sqlite_page_reader.h"
#include "core/data/store_log.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kelzo {

using namespace device_store;

namespace {

class DevicesKeyUnavailable : public KvStoreError
{
public:
    using KvStoreError::KvStoreError;
};

QString lockedListReason(const QString &why, const QString &whatToDo)
{
    return QStringLiteral("Your saved devices could not be opened: %1. Devices you add now are kept in memory only and "
                          "are lost when Kelzo Control closes. %2.")
        .arg(why, whatToDo);
}

// The key of the devices box from the OS secret store, made on first use. A
// key is never made for a sealed box whose key cannot be had: that would lock
// its records away for good. With no box yet nothing can be lost, so a secret
// service that will not answer does not keep the user from a lasting list.
struct DevicesKey {
    QByteArray key;
    // It was kept from an earlier start, which made the list's file.
    bool kept = false;
};

QCoro::Task<DevicesKey> devicesKey(SecretStore &store, const QString folder)
{
    const QString name = DeviceData::kDevicesKeyName;
    const auto read = co_await store.readSecret(name);
    if (read.status == SecretStore::ReadStatus::found) {
        if (read.secret.size() != crypto::kAesGcmKeyBytes)
            throw DevicesKeyUnavailable(lockedListReason(
                QStringLiteral("the key kept for them is damaged"),
                QStringLiteral("Restore the system keyring or the private key folder from a backup, then restart "
                               "Kelzo Control")));
        co_return DevicesKey{read.secret, true};
    }
    const bool unavailable = read.status == SecretStore::ReadStatus::unavailable;
    if (unavailable && QFile::exists(KvStore::dataFilePath(folder, DeviceData::kDevicesBox)))
        throw DevicesKeyUnavailable(lockedListReason(
            QStringLiteral("the system keyring would not give their key (it is locked, or access was refused)"),
            QStringLiteral("Unlock the keyring or allow Kelzo Control to use it, then restart Kelzo Control")));
    if (!unavailable && KvStore::fileIsSealed(folder, DeviceData::kDevicesBox))
        throw DevicesKeyUnavailable(lockedListReason(
            QStringLiteral("their key is not in the system keyring, or no keyring runs now"),
            QStringLiteral("Start or unlock the keyring that held the key (for example GNOME Keyring or KWallet), "
                           "then restart Kelzo Control")));
    QByteArray key = crypto::aesGcmNewKey();
    const bool stored = unavailable ? co_await store.writeLocalSecret(name, key) : co_await store.writeSecret(name, key);
    if (!stored)
        throw DevicesKeyUnavailable(QStringLiteral(
            "Your devices cannot be saved: no key for them could be stored, neither in the system keyring nor in the "
            "private key folder. Devices you add now are kept in memory only and are lost when Kelzo Control closes. "
            "Check that your home folder can be written and has free space, then restart Kelzo Control."));
    storeLog(QStringLiteral("Made a new key for the device list; it is kept in ") + store.holderOf(name));
    co_return DevicesKey{key, false};
}

constexpr qint64 kSmallestPageBytes = 512;

// A file smaller than any page whose log holds no write: what a copy or a
// restore cut short leaves, or one made and never written. Its size, or none.
std::optional<qint64> sizeWithoutPages(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists() || file.size() >= kSmallestPageBytes || sqliteLogState(path).holdsCommits)
        return std::nullopt;
    return file.size();
}

bool holdsPages(const QString &path) { return QFileInfo::exists(path) && !sizeWithoutPages(path); }

QString withoutPagesError(qint64 bytes)
{
    return QStringLiteral("the file holds no page (%1 bytes), while the other store file or the key of the list shows "
                          "that it held one")
        .arg(bytes);
}

// What the user is told and can do when the data folder cannot be written.
QString folderNotWritableReason(const QString &folder, const QString &why)
{
    return QStringLiteral("Kelzo Control cannot write to its data folder, %1 (%2). Your saved devices and settings "
                          "are not shown, and what you add or change now is kept in memory only and lost when Kelzo "
                          "Control closes. Give your user the right to write to that folder (on a disk that is "
                          "read-only, move the folder to one that is not), then restart Kelzo Control.")
        .arg(QDir::toNativeSeparators(folder), why);
}

} // namespace

std::shared_ptr<KvBox> DeviceData::devicesBox() const { return state().devices; }
std::shared_ptr<KvBox> DeviceData::settingsBox() const { return state().settings; }
bool DeviceData::hasDevicesBox() const { return state().devices && state().devices->isOpen(); }

QCoro::Task<void> DeviceData::_openStoreBoxes()
{
    const auto alive = lifetime();
    auto &s = state();
    const QString folder = m_context.paths().documents();
    const QString devicesPath = KvStore::dataFilePath(folder, kDevicesBox);
    const QString settingsPath = KvStore::dataFilePath(folder, kSettingsBox);
    // Both files are made at the first start: either one, or the list's key,
    // shows that the other was made too.
    const bool devicesHeld = holdsPages(devicesPath);
    const bool settingsHeld = holdsPages(settingsPath);
    bool keyKept = false;
    if (kv().isBoxOpen(kDevicesBox)) {
        s.devices = kv().box(kDevicesBox);
    } else {
        kv().init(folder);
        s.keyUnavailable = false;
        DevicesKey key;
        try {
            key = co_await devicesKey(m_context.secrets(), folder);
        } catch (const DevicesKeyUnavailable &e) {
            if (alive.expired())
                throw;
            s.keyUnavailable = true;
            s.keyProblem = errorText(e);
            throw;
        }
        if (alive.expired())
            co_return;
        s.devicesKey = key.key;
        keyKept = key.kept;
        // A damaged file does not open on a later attempt either: the
        // opening sets up the list from what it still gives.
        if (const std::optional<qint64> bytes = sizeWithoutPages(devicesPath); bytes && (keyKept || settingsHeld)) {
            s.devices.reset();
            s.devicesDamage = withoutPagesError(*bytes);
        } else {
            try {
                s.devices = kv().openBox(kDevicesBox, s.devicesKey);
            } catch (const KvBoxDamagedError &e) {
                s.devices.reset();
                s.devicesDamage = errorText(e);
            }
        }
    }
    if (kv().isBoxOpen(kSettingsBox)) {
        s.settings = kv().box(kSettingsBox);
    } else {
        takeUpSettingsSetUpAgain();
        if (const std::optional<qint64> bytes = sizeWithoutPages(settingsPath); bytes && (keyKept || devicesHeld)) {
            s.settings.reset();
            s.settingsDamage = withoutPagesError(*bytes);
        } else {
            try {
                s.settings = kv().openBox(kSettingsBox);
            } catch (const KvBoxDamagedError &e) {
                s.settings.reset();
                s.settingsDamage = errorText(e);
            }
        }
    }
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
        storeWarn(QStringLiteral("Database health check failed: ") + errorText(e));
        return false;
    }
}

QCoro::Task<void> DeviceData::initDatabase()
{
    const auto alive = lifetime();
    auto &s = state();
    if (s.opened && hasDevicesBox()) {
        if (_verifyDatabaseHealth())
            co_return;
        storeWarn(QStringLiteral("Database health check failed, reinitializing..."));
        s.opened = false;
    }
    bool heldElsewhere = false;
    QString lastError;
    // The system's words for a data folder that cannot be written, if that is why.
    std::optional<QString> notWritable;
    for (int attempt = 1; attempt <= int(openRetryDelaysMs.size()); ++attempt) {
        const int wait_ms = openRetryDelaysMs[attempt - 1];
        if (attempt > 1 && wait_ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait_ms));
        if (alive.expired())
            co_return;
        try {
            s.devicesDamage.reset();
            s.settingsDamage.reset();
            co_await _openStoreBoxes();
            if (alive.expired())
                co_return;
            // The settings first: the notice of a damaged list is kept there.
            if (!s.settingsDamage && s.settings) {
                try {
                    // A value SQLite reads but that does not read as a
                    // setting is damage as well.
                    const KvDecoder decode = s.settings->decoder();
                    qsizetype unread = 0;
                    for (const KvStoredEntry &entry : s.settings->storedEntries()) {
                        try {
                            decode(entry.key, entry.stored);
                        } catch (const std::exception &) {
                            ++unread;
                        }
                    }
                    if (unread > 0)
                        s.settingsDamage = QStringLiteral("%1 of its values do not read").arg(unread);
                } catch (const KvPartialReadError &e) {
                    s.settingsDamage = errorText(e);
                }
            }
            if (s.settingsDamage)
                _setUpDamagedSettings(*std::exchange(s.settingsDamage, std::nullopt));
            else
                restoreDamagedSettingsNotice();
            if (s.devicesDamage && !_setAsideUnopenedDeviceList(*std::exchange(s.devicesDamage, std::nullopt))) {
                // What could be read is the list in memory, as the user is told.
                s.opened = true;
                co_return;
            }
            if (hasDevicesBox()) {
                s.opened = true;
                s.readBeforeDamage.reset();
                s.lookedForDamagedList = false;
                storageFallbackReason.clear();
                storageFallbackMode.setValue(false);
                restoreDamagedListNotice();
                co_return;
            }
        } catch (const std::exception &e) {
            if (alive.expired())
                co_return;
            heldElsewhere = dynamic_cast<const KvBoxLockedError *>(&e) != nullptr;
            if (const auto *folder = dynamic_cast<const KvFolderNotWritableError *>(&e))
                notWritable = folder->reason();
            lastError = errorText(e);
            storeWarn(QStringLiteral("Opening the device store failed (attempt %1): %2")
                         .arg(attempt)
                         .arg(errorText(e)));
            // The secret store already had its time to answer; asking again only delays the window.
            if (s.keyUnavailable)
                break;
        }
    }
    const bool moved = _quarantineStoreFiles();
    s.devices.reset();
    s.settings.reset();
    s.opened = true;
    storageFallbackReason = s.keyUnavailable ? s.keyProblem
                            : notWritable    ? folderNotWritableReason(m_context.paths().documents(), *notWritable)
                                             : QString();
    storageFallbackMode.setValue(true);
    if (s.keyUnavailable)
        storeWarn(QStringLiteral("Device store unavailable: the key of the device list could not be had or stored; "
                                 "the in-memory fallback is active and the existing data was left in place"));
    else if (moved)
        storeWarn(QStringLiteral("Device store unavailable after retries; the boxes were quarantined and the "
                                "in-memory fallback is active"));
    else if (heldElsewhere || lastError.isEmpty())
        storeWarn(QStringLiteral("Device store unavailable after retries; the box files are still locked by another "
                                "process or a file-sync service; the in-memory fallback is active and the existing "
                                "data was left in place"));
    else
        storeWarn(QStringLiteral("Device store unavailable after retries (%1); the in-memory fallback is active and "
                                 "the existing data was left in place")
                      .arg(lastError));
}

bool DeviceData::_quarantineStoreFiles()
{
    auto &s = state();
    bool moved = false;
    try {
        for (const QString &name : {kDevicesBox, kSettingsBox})
            if (kv().isBoxOpen(name))
                kv().closeBox(name);
        if (s.keyUnavailable) {
            storeWarn(QStringLiteral("The device list cannot be opened without its key; no file is moved aside"));
            return false;
        }
        const QString folder = m_context.paths().documents();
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
                kv().init(folder);
                kv().openBox(name, name == kDevicesBox ? s.devicesKey : QByteArray());
                kv().closeBox(name);
                storeWarn(QStringLiteral("Box %1 opens on its own; its files stay in place").arg(name));
                continue;
            } catch (const KvBoxLockedError &) {
                continue;
            } catch (const KvStoreError &) {
            }
            for (const QString &path : {dataPath, KvStore::lockFilePath(folder, name)}) {
                if (!QFile::exists(path))
                    continue;
                QString why;
                if (!moveDataFile(path, path + QStringLiteral(".corrupt-") + stamp, &why)) {
                    storeWarn(QStringLiteral("Quarantine rename failed for %1: %2").arg(path, why));
                    continue;
                }
                moved = true;
                storeWarn(QStringLiteral("Quarantined %1 (preserved as .corrupt-%2)").arg(path, stamp));
            }
        }
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Quarantine failed: ") + errorText(e));
    }
    return moved;
}

} // namespace kelzo