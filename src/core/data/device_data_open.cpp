// Opening the device store: retries, health check, quarantine, fallback.
#include "core/services/service_provider.h"
#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/crypto/aes_gcm.h"
#include "core/data/device_data.h"
#include "core/data/device_data_state.h"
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
QCoro::Task<QByteArray> devicesKey(SecretStore &store, const QString folder)
{
    const QString name = DeviceData::kDevicesKeyName;
    const auto read = co_await store.readSecret(name);
    if (read.status == SecretStore::ReadStatus::found) {
        if (read.secret.size() != crypto::kAesGcmKeyBytes)
            throw DevicesKeyUnavailable(lockedListReason(
                QStringLiteral("the key kept for them is damaged"),
                QStringLiteral("Restore the system keyring or the private key folder from a backup, then restart "
                               "Kelzo Control")));
        co_return read.secret;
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
    co_return key;
}

QString quarantineStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).replace(u':', u'-');
}

// The files SQLite keeps beside a store file: they belong to it alone.
constexpr std::array<const char *, 3> kSideFileSuffixes{"-wal", "-shm", "-journal"};

// Moves a store file in one rename, over a file of the new name, and
// SQLite's side files of it with it so the copy stays readable; side files
// of the file it replaces go, so none is read as the moved file's. False
// (with why) when the file stays.
bool moveDataFile(const QString &from, const QString &to, QString *why)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    for (const char *suffix : kSideFileSuffixes) {
        QFile::remove(to + QLatin1String(suffix));
        if (QFile::exists(from + QLatin1String(suffix)))
            QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix));
    }
    return true;
}

// A store file, its side files and its lock file gone.
void removeDataFile(const QString &path)
{
    QFile::remove(path);
    for (const char *suffix : kSideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(path + QStringLiteral(".lock"));
}

const QString kDamageNoticeKey = QStringLiteral("device_list_damage_notice");

// What the user is told of a devices file read only part way, until they
// dismiss it: what the list is now, what is missing, how to get it back and
// where the damaged file is (its folder by name; the banner's button shows it).
QString damageNotice(qsizetype read, const QString &kept)
{
    const QString readText =
        read == 0   ? QStringLiteral("Your saved device list was damaged, and none of its devices could be read: your "
                                     "device list is empty now.")
        : read == 1 ? QStringLiteral("Your saved device list was damaged. The 1 device that could be read is your device "
                                     "list now; the devices stored after the damaged part are missing.")
                    : QStringLiteral("Your saved device list was damaged. The %1 devices that could be read are your "
                                     "device list now; the devices stored after the damaged part are missing.")
                          .arg(read);
    const QFileInfo file(kept);
    return readText
           + QStringLiteral(" If you exported your configuration, App Settings \u2192 Load raw configuration brings "
                            "them back. The damaged file is kept as %1 in the folder \u201c%2\u201d.")
                 .arg(file.fileName(), file.dir().dirName());
}

} // namespace

std::shared_ptr<KvBox> DeviceData::devicesBox() const { return state().devices; }
std::shared_ptr<KvBox> DeviceData::settingsBox() const { return state().settings; }
bool DeviceData::hasDevicesBox() const { return state().devices && state().devices->isOpen(); }

QCoro::Task<void> DeviceData::_openStoreBoxes()
{
    const auto alive = lifetime();
    auto &s = state();
    if (kv().isBoxOpen(kDevicesBox)) {
        s.devices = kv().box(kDevicesBox);
    } else {
        kv().init(m_context.paths().documents());
        s.keyUnavailable = false;
        QByteArray key;
        try {
            key = co_await devicesKey(m_context.secrets(), m_context.paths().documents());
        } catch (const DevicesKeyUnavailable &e) {
            if (alive.expired())
                throw;
            s.keyUnavailable = true;
            s.keyProblem = errorText(e);
            throw;
        }
        if (alive.expired())
            co_return;
        s.devicesKey = key;
        s.devices = kv().openBox(kDevicesBox, s.devicesKey);
    }
    s.settings = kv().isBoxOpen(kSettingsBox) ? kv().box(kSettingsBox) : kv().openBox(kSettingsBox);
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
    for (int attempt = 1; attempt <= int(openRetryDelaysMs.size()); ++attempt) {
        const int wait_ms = openRetryDelaysMs[attempt - 1];
        if (attempt > 1 && wait_ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait_ms));
        if (alive.expired())
            co_return;
        try {
            co_await _openStoreBoxes();
            if (alive.expired())
                co_return;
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
    storageFallbackReason = s.keyUnavailable ? s.keyProblem : QString();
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

bool DeviceData::_setAsideDamagedDeviceList(const QString &error, QList<DeviceItem> readable)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    // Ids of the records that could not be read are never handed out again:
    // the new list starts after the highest id the damaged file can still
    // tell, and after every id read.
    std::optional<qint64> highestId;
    if (s.devices) {
        try {
            highestId = s.devices->highestIntKeyEver();
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("The highest id of the damaged device list could not be read: ") + errorText(e));
        }
    }
    storeWarn(QStringLiteral("%1 could not be read to its end: %2").arg(dataPath, error));
    return setUpListFromDamaged(DamagedList{dataPath + QStringLiteral(".corrupt-") + quarantineStamp(), true, highestId},
                                std::move(readable));
}

std::optional<QString> DeviceData::damagedListToTakeUp() const
{
    const auto &s = state();
    if (!s.devices || !s.settings)
        return std::nullopt;
    try {
        if (s.devices->highestIntKeyEver())
            return std::nullopt;
        const std::optional<Json> stored = s.settings->get(kDamageNoticeKey);
        if (stored && stored->is_string()) {
            const QString kept = parseJson(stored->get<QString>().toUtf8()).value("kept", QString());
            if (!kept.isEmpty() && QFile::exists(kept))
                return kept;
        }
        // An earlier version stored the notice last: a start it stopped
        // after it moved the damaged file aside left no word of it. The
        // newest file set aside that is this list's, sealed with its key, is
        // that file.
        const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
        const QFileInfo list(dataPath);
        QStringList aside = list.dir().entryList({list.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files, QDir::Name);
        for (auto it = aside.crbegin(); it != aside.crend(); ++it) {
            const bool sideFile = std::any_of(kSideFileSuffixes.begin(), kSideFileSuffixes.end(),
                                              [&](const char *suffix) { return it->endsWith(QLatin1String(suffix)); });
            const QString kept = list.dir().filePath(*it);
            if (!sideFile && KvStore::fileOpensWithKey(kDevicesBox, kept, s.devicesKey))
                return kept;
        }
        return std::nullopt;
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Whether the device list is to be set up from a damaged one could not be told: ") +
                  errorText(e));
        return std::nullopt;
    }
}

bool DeviceData::_takeUpKeptDamagedList(const QString &kept, const QString &error, QList<DeviceItem> readable)
{
    std::optional<qint64> highestId;
    try {
        highestId = KvStore::highestIntKeyEverOfFile(kept);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The highest id of the damaged device list could not be read: ") + errorText(e));
    }
    storeWarn(QStringLiteral("The device list was being set up from the damaged list kept as %1 when Kelzo Control "
                             "stopped; it is set up from that file again%2")
                  .arg(kept, error.isEmpty() ? QString() : QStringLiteral(" (") + error + u')'));
    return setUpListFromDamaged(DamagedList{kept, false, highestId}, std::move(readable));
}

void DeviceData::damagedListStepDone(DamagedListStep step)
{
    if (afterDamagedListStep)
        afterDamagedListStep(step);
}

bool DeviceData::setUpListFromDamaged(const DamagedList &damaged, QList<DeviceItem> readable)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    const QString building = dataPath + QStringLiteral(".new");
    const QString &kept = damaged.kept;
    std::optional<qint64> highestId = damaged.highestId;
    for (const DeviceItem &item : std::as_const(readable))
        highestId = std::max(highestId.value_or(item.id.get()), qint64(item.id.get()));
    const qsizetype count = readable.size();
    const auto closeList = [&] {
        if (kv().isBoxOpen(kDevicesBox))
            kv().closeBox(kDevicesBox);
        s.devices.reset();
    };

    // The notice first: from here on, a start that finds the list missing or
    // never used finds the damaged file it is to be set up from.
    std::optional<Json> noticeBefore;
    try {
        if (s.settings) {
            noticeBefore = s.settings->get(kDamageNoticeKey);
            s.settings->put(kDamageNoticeKey, Json(toJsonText(Json{{"read", count}, {"kept", kept}})));
        }
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be kept for the next start: ") +
                  errorText(e));
    }
    const auto putBackNotice = [&] {
        try {
            if (s.settings && noticeBefore)
                s.settings->put(kDamageNoticeKey, *noticeBefore);
            else if (s.settings)
                s.settings->remove(kDamageNoticeKey);
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("The notice of the damaged device list could not be put back: ") + errorText(e));
        }
    };
    damagedListStepDone(DamagedListStep::noticeStored);

    // What was read goes into a new list under a name of its own, which a
    // start never reads: it takes the list's name only once it is whole.
    removeDataFile(building);
    try {
        std::vector<std::pair<KvKey, Json>> entries;
        entries.reserve(size_t(count));
        for (const DeviceItem &item : std::as_const(readable))
            entries.emplace_back(qint64(item.id.get()), item.toMap());
        const std::shared_ptr<KvBox> box = kv().openBoxFile(kDevicesBox, building, s.devicesKey);
        box->putAll(entries);
        // Also with no id known: the mark tells a later start that this list
        // was set up, not left empty part way.
        box->keepIntKeyMark(highestId.value_or(-1));
        box->close();
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The %1 devices read from %2 could not be written to a new list: %3")
                      .arg(count)
                      .arg(damaged.isTheList ? dataPath : kept, errorText(e)));
        removeDataFile(building);
        putBackNotice();
        closeList();
        return keepDamagedPartInMemory(std::move(readable),
                                       damaged.isTheList
                                           ? QStringLiteral("Free space on the disk, then restart Kelzo Control: the "
                                                            "damaged file at %1 is read again.")
                                                 .arg(dataPath)
                                           : QStringLiteral("Free space on the disk, then restart Kelzo Control: the "
                                                            "damaged file kept as %1 is read again.")
                                                 .arg(kept));
    }
    damagedListStepDone(DamagedListStep::newListWritten);

    closeList();
    if (damaged.isTheList) {
        QString why;
        if (!moveDataFile(dataPath, kept, &why)) {
            storeWarn(QStringLiteral("Quarantine rename failed for %1: %2").arg(dataPath, why));
            removeDataFile(building);
            putBackNotice();
            return keepDamagedPartInMemory(std::move(readable),
                                           QStringLiteral("The damaged file stays at %1.").arg(dataPath));
        }
        storeWarn(QStringLiteral("Quarantined %1 (preserved as %2)").arg(dataPath, kept));
        damagedListStepDone(DamagedListStep::damagedFileKept);
    }

    // One rename puts the new list in place (over the one never used, when
    // it is taken up again).
    QString why;
    if (!moveDataFile(building, dataPath, &why)) {
        storeWarn(QStringLiteral("The new device list %1 could not be renamed to %2: %3").arg(building, dataPath, why));
        return keepDamagedPartInMemory(std::move(readable), QStringLiteral("The damaged file was kept as %1.").arg(kept));
    }
    damagedListStepDone(DamagedListStep::newListInPlace);
    try {
        s.devices = kv().openBox(kDevicesBox, s.devicesKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The new device list could not be opened: ") + errorText(e));
        closeList();
        return keepDamagedPartInMemory(std::move(readable), QStringLiteral("The damaged file was kept as %1.").arg(kept));
    }
    countWrite({});
    storeWarn(QStringLiteral("The %1 devices read from %2 are the device list now").arg(count).arg(kept));
    damagedListNotice = damageNotice(count, kept);
    damagedListFile = kept;
    damagedListNoticeShown.setValue(true);
    return true;
}

bool DeviceData::keepDamagedPartInMemory(QList<DeviceItem> readable, const QString &whereFile)
{
    auto &s = state();
    s.readBeforeDamage = std::move(readable);
    const qsizetype count = s.readBeforeDamage->size();
    const QString shown = count == 0 ? QStringLiteral("none of its devices could be read")
                                     : QStringLiteral("only the first %1 of its devices could be read, and only "
                                                      "those are shown")
                                           .arg(count);
    storageFallbackReason =
        QStringLiteral("Your saved device list is damaged: %1. %2 Changes you make now are kept in memory only and "
                       "are lost when Kelzo Control closes. Restore that file from a backup, or keep it for support.")
            .arg(shown, whereFile);
    storageFallbackMode.setValue(true);
    return false;
}

void DeviceData::restoreDamagedListNotice()
{
    auto box = state().settings;
    std::optional<Json> stored;
    try {
        if (box)
            stored = box->get(kDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be read: ") + errorText(e));
    }
    if (!stored || !stored->is_string())
        return;
    try {
        const Json notice = parseJson(stored->get<QString>().toUtf8());
        damagedListNotice = damageNotice(notice.value("read", qint64(0)), notice.value("kept", QString()));
        damagedListFile = notice.value("kept", QString());
        damagedListNoticeShown.setValue(true);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list is unreadable: ") + errorText(e));
    }
}

void DeviceData::dismissDamagedListNotice()
{
    damagedListNotice.clear();
    damagedListFile.clear();
    damagedListNoticeShown.setValue(false);
    try {
        if (auto box = state().settings)
            box->remove(kDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be dismissed for good: ") +
                  errorText(e));
    }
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
