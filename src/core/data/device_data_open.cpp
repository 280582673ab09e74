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

// A type of its own lets _openStoreBoxes tell a key that cannot be had from other store errors.
// That one case ends the retries and keeps _quarantineStoreFiles from moving files, since the
// files themselves are not at fault.
class DevicesKeyUnavailable : public KvStoreError
{
public:
    using KvStoreError::KvStoreError;
};

QString lockedListReason(const QString &why, const QString &whatToDo)
{
    // `why` stands in the middle of a sentence and `whatToDo` is a sentence without its full stop,
    // as the template adds it. Both go in by one arg call, so a percent sign inside the first is
    // not taken for a place marker.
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
        // A stored key of the wrong length throws here and does not fall through to the making of
        // a new key, which would be written under the same name and end the chance of restoring
        // the right one.
        if (read.secret.size() != crypto::kAesGcmKeyBytes)
            throw DevicesKeyUnavailable(lockedListReason(
                QStringLiteral("the key kept for them is damaged"),
                QStringLiteral("Restore the system keyring or the private key folder from a backup, then restart "
                               "Kelzo Control")));
        co_return read.secret;
    }
    const bool unavailable = read.status == SecretStore::ReadStatus::unavailable;
    // With no answer from the keyring it is unknown whether a key exists, so a box file of either
    // kind, sealed or not, is enough to refuse.
    if (unavailable && QFile::exists(KvStore::dataFilePath(folder, DeviceData::kDevicesBox)))
        throw DevicesKeyUnavailable(lockedListReason(
            QStringLiteral("the system keyring would not give their key (it is locked, or access was refused)"),
            QStringLiteral("Unlock the keyring or allow Kelzo Control to use it, then restart Kelzo Control")));
    // Here the store did answer, and has no key. Only a sealed box needs the lost one; a box that
    // is not sealed, or no box, goes on to a new key.
    if (!unavailable && KvStore::fileIsSealed(folder, DeviceData::kDevicesBox))
        throw DevicesKeyUnavailable(lockedListReason(
            QStringLiteral("their key is not in the system keyring, or no keyring runs now"),
            QStringLiteral("Start or unlock the keyring that held the key (for example GNOME Keyring or KWallet), "
                           "then restart Kelzo Control")));
    QByteArray key = crypto::aesGcmNewKey();
    // The key is handed out only once it is stored, so no box is sealed with a key that ends with
    // the process. When the keyring did not answer, the local store is written directly and the
    // keyring is not asked a second time.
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
    // The fields have a fixed width and run from year to millisecond, so names with this stamp
    // sort by time; damagedListToTakeUp relies on that to find the newest. Colons, which some file
    // systems refuse in names, become hyphens: 14:07:09.123 gives 14-07-09.123.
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
    // The C rename replaces an existing target on POSIX systems, where QFile::rename would refuse.
    // errno has to be read before another call can change it.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Reached only once the main file has moved, so a false result leaves the file and its side
    // files as they were. The target's side file is removed first because QFile::rename does not
    // write over an existing file.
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
    // Removing a file that does not exist does nothing but return false, so callers use this to
    // clear a name before building there as well as to clean up after a failure.
    QFile::remove(path);
    for (const char *suffix : kSideFileSuffixes)
        QFile::remove(path + QLatin1String(suffix));
    // moveDataFile leaves the lock file where it is; here it goes too, because nothing is left for
    // it to guard.
    QFile::remove(path + QStringLiteral(".lock"));
}

// Both notices live in the settings box as JSON text, under these keys, until they are dismissed.
// Changing a key would leave the notices already stored unread, and damagedListToTakeUp also finds
// the kept file through the first one.
const QString kDamageNoticeKey = QStringLiteral("device_list_damage_notice");
const QString kSettingsDamageNoticeKey = QStringLiteral("settings_damage_notice");

// Where a damaged file is kept, as the user finds it: its name, and the
// program's data folder as such with its path.
QString keptFileSentence(const QString &kept)
{
    const QFileInfo file(kept);
    // Checked each time the text is made, since the user may have moved or deleted the file after
    // the notice was stored.
    if (!file.exists())
        return QStringLiteral("The damaged file, kept as %1, is no longer in the program's data folder.")
            .arg(file.fileName());
    return QStringLiteral("The damaged file is kept as %1 in the program's data folder, %2.")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

// What the user is told of a devices file that could not be read whole,
// until they dismiss it: what could be read of what it held and that it is
// the list now (only over a list that holds devices), how to get the rest
// back, and where the damaged file is.
QString damageNotice(qsizetype read, std::optional<qsizetype> held, const QString &kept, bool listHoldsDevices)
{
    QString text;
    // An unknown `held` counts as not all read. The comparison is not an equality, so a file that
    // gave more records than it claims to hold also counts as read whole.
    const bool allRead = held && *held <= read;
    // The order of the cases matters. With 7 read of 10 held the text gives both numbers; with
    // `held` unknown it says 7, perhaps not all; over a list that holds no devices now, it leaves
    // the numbers out, because those 7 are no longer there to see.
    if (read == 0)
        text = held && *held > 0 ? QStringLiteral("Your device list was damaged, and none of its %1 devices could be read.")
                                       .arg(*held)
                                 : QStringLiteral("Your device list was damaged, and none of its devices could be read.");
    else if (!listHoldsDevices)
        text = QStringLiteral("Your device list was damaged.");
    else if (allRead)
        text = QStringLiteral("Your device list was damaged; all %1 of its devices were read.").arg(read);
    else if (held)
        text = QStringLiteral("Your device list was damaged; %1 of its %2 devices were read.").arg(read).arg(*held);
    else
        text = QStringLiteral("Your device list was damaged; %1 of its devices were read, perhaps not all.").arg(read);
    // Left out when all were read, as there is no rest to bring back. A file that held 0 devices
    // counts as all read too.
    if (!allRead)
        text += QStringLiteral(" An earlier export can bring back the rest (App Settings \u2192 Load raw "
                               "configuration).");
    return text + u' ' + keptFileSentence(kept);
}

// What the user is told of a settings box set up again from a damaged one:
// which settings went back to their defaults, as far as the file tells.
QString settingsDamageNotice(const Json &notice)
{
    const qint64 read = notice.value("read", qint64(0));
    // -1 stands for a number the file did not tell. The type is checked first because get throws
    // on a JSON value of another kind, and this text was read back from storage.
    const qint64 held = notice.contains("held") && notice["held"].is_number_integer() ? notice["held"].get<qint64>() : -1;
    QStringList lost;
    // A missing list, or entries in it that are not strings, are passed over, so the notice can
    // still be shown with what is left of it.
    if (const auto it = notice.find("lost"); it != notice.end() && it->is_array())
        for (const Json &key : *it)
            if (key.is_string())
                lost << key.get<QString>();
    QString text;
    if (read == 0) {
        text = QStringLiteral("Your app settings were damaged and none of them could be read: every setting is back at "
                              "its default.");
    } else {
        // Both forms end without a full stop on purpose: one of the three branches below closes
        // the sentence.
        text = held >= 0 ? QStringLiteral("Your app settings were damaged: %1 of %2 could be read and were kept").arg(read).arg(held)
                    : QStringLiteral("Your app settings were damaged: %1 could be read and were kept").arg(read);
        // At most this many settings are named and the rest are counted: 11 lost keys give 8 names
        // and "3 more". Up to 8, mid returns the whole list and no count is added.
        constexpr qsizetype kNamed = 8;
        if (!lost.isEmpty()) {
            QStringList named = lost.mid(0, kNamed);
            if (lost.size() > kNamed)
                named << QStringLiteral("%1 more").arg(lost.size() - kNamed);
            text += QStringLiteral("; these are back at their defaults: %1.").arg(named.join(QStringLiteral(", ")));
        } else if (held >= 0 && held <= read) {
            // No lost key is known and the numbers agree that none is missing, so the sentence
            // simply ends.
            text += u'.';
        } else {
            // Something was lost, or may have been, but the file gave no names for it.
            text += QStringLiteral("; the others are back at their defaults.");
        }
    }
    return text + u' ' + keptFileSentence(notice.value("kept", QString()));
}

} // namespace

// The pointer is shared: a caller that holds it keeps the box object even when the store drops its
// own. It is null before the box is opened and while the list is only in memory.
std::shared_ptr<KvBox> DeviceData::devicesBox() const { return state().devices; }
std::shared_ptr<KvBox> DeviceData::settingsBox() const { return state().settings; }
// A box that was closed through the store can still be pointed to here, so the pointer alone is
// not enough.
bool DeviceData::hasDevicesBox() const { return state().devices && state().devices->isOpen(); }

// Opens the devices box, then the settings box, or takes up those already open. A damaged box is
// not thrown: its pointer is reset and the reason noted in devicesDamage or settingsDamage for
// initDatabase to act on. Other errors, such as a locked box or a key that cannot be had, go to
// the caller.
QCoro::Task<void> DeviceData::_openStoreBoxes()
{
    // The object can be destroyed while the coroutine waits, and `s` refers into it. After each
    // co_await the token is therefore asked before `s` or a member is touched.
    const auto alive = lifetime();
    auto &s = state();
    // A box that is already open needs no key, so the secret store is not asked for it.
    if (kv().isBoxOpen(kDevicesBox)) {
        s.devices = kv().box(kDevicesBox);
    } else {
        kv().init(m_context.paths().documents());
        // Cleared before each reading of the key, so that a refusal in an earlier attempt does not
        // stand after the key was given.
        s.keyUnavailable = false;
        QByteArray key;
        try {
            key = co_await devicesKey(m_context.secrets(), m_context.paths().documents());
        } catch (const DevicesKeyUnavailable &e) {
            // The error still goes up, but nothing is noted: the state it would be written to is
            // gone.
            if (alive.expired())
                throw;
            s.keyUnavailable = true;
            s.keyProblem = errorText(e);
            throw;
        }
        if (alive.expired())
            co_return;
        // Kept before the box is opened, because a box that turns out damaged needs it afterwards:
        // to decode the records still readable and to seal the list made from them.
        s.devicesKey = key;
        // A damaged file does not open on a later attempt either: the
        // opening sets up the list from what it still gives.
        try {
            s.devices = kv().openBox(kDevicesBox, s.devicesKey);
        } catch (const KvBoxDamagedError &e) {
            s.devices.reset();
            s.devicesDamage = errorText(e);
        }
    }
    if (kv().isBoxOpen(kSettingsBox)) {
        s.settings = kv().box(kSettingsBox);
    } else {
        // This has to come before openBox. Opening a box whose file is missing makes a new one,
        // and the settings written whole under the other name would then look like an unfinished
        // leftover and be removed.
        takeUpSettingsSetUpAgain();
        try {
            s.settings = kv().openBox(kSettingsBox);
        } catch (const KvBoxDamagedError &e) {
            s.settings.reset();
            s.settingsDamage = errorText(e);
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
        // The value does not matter and the key need not exist, since a default is given. What is
        // tested is that the box can be read without an exception.
        box->get(QStringLiteral("health_check"), Json("ok"));
        return true;
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Database health check failed: ") + errorText(e));
        return false;
    }
}

// Makes one attempt for each entry of openRetryDelaysMs. An attempt ends the work when the devices
// box is open, or when a damaged list can only be kept in memory; if none gets there, the files
// are looked at for quarantine and the store falls back to memory. `opened` is then set in the
// fallback as well, so hasDevicesBox tells whether there is a file behind the list.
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
    // These two describe the last attempt that threw, as each overwrites them, and serve only to
    // choose the closing log line.
    bool heldElsewhere = false;
    QString lastError;
    for (int attempt = 1; attempt <= int(openRetryDelaysMs.size()); ++attempt) {
        // The first attempt starts at once, whatever its entry says. With delays of 0, 200 and
        // 500, the second attempt comes 200 ms after the first failed and the third 500 ms after
        // the second.
        const int wait_ms = openRetryDelaysMs[attempt - 1];
        if (attempt > 1 && wait_ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(wait_ms));
        if (alive.expired())
            co_return;
        try {
            // Damage noted in an earlier attempt must not be acted on in this one, which may open
            // the same box without trouble.
            s.devicesDamage.reset();
            s.settingsDamage.reset();
            co_await _openStoreBoxes();
            if (alive.expired())
                co_return;
            // The settings first: the notice of a damaged list is kept there.
            if (!s.settingsDamage && s.settings) {
                try {
                    // The values are thrown away: a box can open although one of its pages is
                    // damaged, and only reading it to the end shows that. Other errors leave this
                    // block and count as a failed attempt.
                    s.settings->storedEntries();
                } catch (const KvPartialReadError &e) {
                    s.settingsDamage = errorText(e);
                }
            }
            // exchange empties the field before the work starts, so the same damage is not handled
            // twice. The other branch restores the notice of an earlier start;
            // _setUpDamagedSettings does that itself when it succeeds.
            if (s.settingsDamage)
                _setUpDamagedSettings(*std::exchange(s.settingsDamage, std::nullopt));
            else
                restoreDamagedSettingsNotice();
            // Comes after the settings because setUpListFromDamaged must store its notice in them
            // before it moves a file. False means that the records are in readBeforeDamage and
            // fallback mode is on, so a further attempt has nothing to add.
            if (s.devicesDamage && !_setAsideUnopenedDeviceList(*std::exchange(s.devicesDamage, std::nullopt))) {
                // What could be read is the list in memory, as the user is told.
                s.opened = true;
                co_return;
            }
            if (hasDevicesBox()) {
                s.opened = true;
                // What an earlier fallback left behind goes, or runLoad could still show the
                // partial list in place of the stored one.
                s.readBeforeDamage.reset();
                // Lets the next load that finds an empty list look once more for a damaged file to
                // set it up from.
                s.lookedForDamagedList = false;
                storageFallbackReason.clear();
                storageFallbackMode.setValue(false);
                // Also runs right after a list was set up from a damaged one; it then reads back
                // the notice just stored and says the same again.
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
    // Has to run before the closing state is set, as it still needs the key and keyUnavailable of
    // the last attempt. It closes the boxes in the store, and the pointers dropped next would
    // otherwise lead to closed boxes.
    const bool moved = _quarantineStoreFiles();
    s.devices.reset();
    s.settings.reset();
    s.opened = true;
    // The reason is set before the mode, so whoever looks at it when the mode changes finds the
    // right text. It stays empty when the key was not the problem; the details are then only in
    // the log.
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

// For a list that opened but did not read whole; one that does not open goes to
// _setAsideUnopenedDeviceList. True means a new list is in place and must be loaded. False means
// readBeforeDamage is set, which runLoad dereferences without asking, so every path to false has
// to fill it.
bool DeviceData::_setAsideDamagedDeviceList(DamagedRead read)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    // Ids of the records that could not be read are never handed out again:
    // the new list starts after the highest id the damaged file can still
    // tell, and after every id read.
    if (s.devices) {
        // The larger of the two ids counts: 12 from the read and 15 from the box give 15, and with
        // none from the read it is 15 as well. If the box cannot tell, the id from the read is
        // used as it is.
        try {
            if (const std::optional<qint64> highest = s.devices->highestIntKeyEver())
                read.highestId = std::max(read.highestId.value_or(*highest), *highest);
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("The highest id of the damaged device list could not be read: ") + errorText(e));
        }
    }
    storeWarn(QStringLiteral("%1 could not be read to its end: %2").arg(dataPath, read.error));
    return setUpListFromDamaged(
        DamagedList{dataPath + QStringLiteral(".corrupt-") + quarantineStamp(), true, read.highestId, read.held},
        std::move(read.readable));
}

bool DeviceData::_setAsideUnopenedDeviceList(const QString &error)
{
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    storeWarn(QStringLiteral("%1 does not open: %2; what it still gives is read from it").arg(dataPath, error));
    // There is no open box to ask here, so the file is read directly, and its records are decoded
    // below with the key kept by _openStoreBoxes.
    const KvFileRead read = KvStore::readFileAsFarAsItGoes(kDevicesBox, dataPath);
    const KvDecoder decode = KvStore::decoderOf(kDevicesBox, state().devicesKey);
    // `held` comes from the file and also counts the records that fail to decode below, so the
    // notice can tell how many are missing.
    DamagedRead damaged{{}, error, read.highestIntKey, read.held};
    qsizetype unopened = 0;
    for (const KvStoredEntry &entry : read.entries) {
        try {
            // One record that fails, in decoding or in being read as a device, is counted and does
            // not stop the others.
            damaged.readable.append(DeviceItem::fromMap(decode(entry.key, entry.stored)));
        } catch (const std::exception &) {
            ++unopened;
        }
    }
    if (unopened > 0)
        storeWarn(QStringLiteral("%1 records read from %2 do not open as devices").arg(unopened).arg(dataPath));
    return setUpListFromDamaged(
        DamagedList{dataPath + QStringLiteral(".corrupt-") + quarantineStamp(), true, damaged.highestId, damaged.held},
        std::move(damaged.readable));
}

std::optional<QString> DeviceData::damagedListToTakeUp() const
{
    const auto &s = state();
    if (!s.devices || !s.settings)
        return std::nullopt;
    try {
        // A list that ever held an id is in use, even if it is empty now. Without this check, a
        // user who deleted every device would get the old ones back from the damaged file.
        if (s.devices->highestIntKeyEver())
            return std::nullopt;
        // The notice is JSON text inside a JSON string, so it is parsed a second time. If it names
        // a file that does not exist, the search by name below goes on.
        const std::optional<Json> stored = s.settings->get(kDamageNoticeKey);
        if (stored && stored->is_string()) {
            const QString kept = parseJson(stored->get<QString>().toUtf8()).value("kept", QString());
            if (!kept.isEmpty() && QFile::exists(kept))
                return kept;
        }
        // An earlier version stored the notice last: a start it stopped
        // after it moved the damaged file aside left no word of it. The
        // newest file set aside that is this list's is that file: sealed
        // with its key, or, where the damage left that unreadable, holding
        // a record that opens with it.
        const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
        const QFileInfo list(dataPath);
        // The names are sorted by stamp. The pattern also matches the side files that moved along
        // with a damaged file, which the loop has to pass over.
        QStringList aside = list.dir().entryList({list.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files, QDir::Name);
        const KvDecoder decode = s.devices->decoder();
        // One record that decodes is enough and any_of stops there. Whether it reads as a device
        // is not asked: this is about whose file it is, not about its form.
        const auto opensWithTheKey = [&decode](const QString &kept) {
            const KvFileRead read = KvStore::readFileAsFarAsItGoes(kDevicesBox, kept);
            return std::any_of(read.entries.cbegin(), read.entries.cend(), [&decode](const KvStoredEntry &entry) {
                try {
                    decode(entry.key, entry.stored);
                    return true;
                } catch (const std::exception &) {
                    return false;
                }
            });
        };
        // Goes from the back, so the newest stamp comes first and the first match wins.
        for (auto it = aside.crbegin(); it != aside.crend(); ++it) {
            const bool sideFile = std::any_of(kSideFileSuffixes.begin(), kSideFileSuffixes.end(),
                                              [&](const char *suffix) { return it->endsWith(QLatin1String(suffix)); });
            const QString kept = list.dir().filePath(*it);
            // The short test comes first: the file is read through only when it does not open with
            // the key.
            if (!sideFile && (KvStore::fileOpensWithKey(kDevicesBox, kept, s.devicesKey) || opensWithTheKey(kept)))
                return kept;
        }
        return std::nullopt;
    } catch (const std::exception &e) {
        // A failed look counts as nothing found: the load goes on with the empty list instead of
        // failing.
        storeWarn(QStringLiteral("Whether the device list is to be set up from a damaged one could not be told: ") +
                  errorText(e));
        return std::nullopt;
    }
}

bool DeviceData::_takeUpKeptDamagedList(const QString &kept, DamagedRead read)
{
    try {
        // Ids used in the kept file, also those of devices deleted before the damage, must not be
        // given to new devices, so the higher of both marks is taken.
        if (const std::optional<qint64> highest = KvStore::highestIntKeyEverOfFile(kept))
            read.highestId = std::max(read.highestId.value_or(*highest), *highest);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The highest id of the damaged device list could not be read: ") + errorText(e));
    }
    storeWarn(QStringLiteral("The device list was being set up from the damaged list kept as %1 when Kelzo Control "
                             "stopped; it is set up from that file again%2")
                  .arg(kept, read.error.isEmpty() ? QString() : QStringLiteral(" (") + read.error + u')'));
    // False tells that the damaged file already stands aside under its kept name. It is not moved
    // again; only the unused list in its old place is replaced.
    return setUpListFromDamaged(DamagedList{kept, false, read.highestId, read.held}, std::move(read.readable));
}

void DeviceData::damagedListStepDone(DamagedListStep step)
{
    // Called after each lasting step, in the order notice stored, new list written, damaged file
    // kept, new list in place. The third is left out when the file was already aside. With no
    // function set, nothing happens.
    if (afterDamagedListStep)
        afterDamagedListStep(step);
}

// Turns the readable records into a new list in an order that can be stopped at each step: store
// the notice, build the list under another name, move the damaged file aside, rename the new list
// into place, open it. Until the damaged file moves, a failure is undone and the file stays where
// it is. Every failure ends in keepDamagedPartInMemory, so false comes with readBeforeDamage
// filled.
bool DeviceData::setUpListFromDamaged(const DamagedList &damaged, QList<DeviceItem> readable)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    const QString building = dataPath + QStringLiteral(".new");
    const QString &kept = damaged.kept;
    std::optional<qint64> highestId = damaged.highestId;
    // The id of a record that was read can be higher than what the file told, so each one is
    // compared: a mark of 8 and records 3 and 11 give 11.
    for (const DeviceItem &item : std::as_const(readable))
        highestId = std::max(highestId.value_or(item.id.get()), qint64(item.id.get()));
    if (!highestId) {
        // One less than the margin, because new ids start after the mark: a margin of 1000 would
        // give a mark of 999 and 1000 as the first new id.
        highestId = kUnknownIdsMargin - 1;
        storeWarn(QStringLiteral("No id of the damaged device list %1 could be read; new devices take ids from %2 on, "
                                 "so that none takes the id of a device in it")
                      .arg(damaged.isTheList ? dataPath : kept)
                      .arg(kUnknownIdsMargin));
    }
    const qsizetype count = readable.size();
    // The file must be closed before it is renamed, or the open connection would go on working
    // with the file under its new name. Does no harm when no box is open, as after damage met
    // while opening.
    const auto closeList = [&] {
        if (kv().isBoxOpen(kDevicesBox))
            kv().closeBox(kDevicesBox);
        s.devices.reset();
    };
    const QString stays = damaged.isTheList ? QStringLiteral("The damaged file stays at %1.").arg(dataPath)
                                            : QStringLiteral("The damaged file is kept as %1.").arg(kept);

    // The notice first: from here on, a start that finds the list missing or
    // never used finds the damaged file it is to be set up from. A notice
    // that cannot be kept leaves the damaged file where it is, read in
    // memory, so that the next start tells again.
    Json notice{{"read", count}, {"kept", kept}};
    // Left out when unknown, rather than stored as 0, because the text of the notice differs
    // between the two.
    if (damaged.held)
        notice["held"] = *damaged.held;
    std::optional<Json> noticeBefore;
    try {
        // Thrown only to reach the catch below, which treats settings that are absent and settings
        // that cannot be written alike.
        if (!s.settings)
            throw KvStoreError(QStringLiteral("the settings are not available"));
        // The notice that was there is kept for putBackNotice. When a kept file is taken up again,
        // it may be the one that names that file, and the next start needs it if this one fails.
        noticeBefore = s.settings->get(kDamageNoticeKey);
        s.settings->put(kDamageNoticeKey, Json(toJsonText(notice)));
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be kept for the next start (%1); the "
                                 "damaged list is not moved aside")
                      .arg(errorText(e)));
        closeList();
        return keepDamagedPartInMemory(std::move(readable),
                                       stays + QStringLiteral(" It is not set aside because the program's settings "
                                                              "could not keep a note of it; make them writable again, "
                                                              "then restart Kelzo Control."));
    }
    // Undoes the notice while the damaged file has not moved, since it would otherwise name a kept
    // file that does not exist. A notice from before comes back; without one the entry is removed.
    // A failure here is only logged, as the caller is already on its way to the fallback.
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
        // Each record keeps its own id as its key, so whatever refers to a device by id still
        // finds it in the new list.
        for (const DeviceItem &item : std::as_const(readable))
            entries.emplace_back(qint64(item.id.get()), item.toMap());
        // Opened as the devices box and with its key, though under another file name, so that
        // after the rename it opens like the usual list.
        const std::shared_ptr<KvBox> box = kv().openBoxFile(kDevicesBox, building, s.devicesKey);
        box->putAll(entries);
        // The mark also tells a later start that this list was set up, not
        // left empty part way.
        box->keepIntKeyMark(*highestId);
        // Closed before the rename below, so that no connection is left on the building name.
        box->close();
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The %1 devices read from %2 could not be written to a new list: %3")
                      .arg(count)
                      .arg(damaged.isTheList ? dataPath : kept, errorText(e)));
        // The damaged file has not been touched yet: with the half-made list gone and the old
        // notice back, the next start meets the same files as this one.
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
        // Nothing has moved when this fails, so the new list and the notice are taken back and the
        // damaged file is read again at the next start.
        if (!moveDataFile(dataPath, kept, &why)) {
            storeWarn(QStringLiteral("Quarantine rename failed for %1: %2").arg(dataPath, why));
            removeDataFile(building);
            putBackNotice();
            return keepDamagedPartInMemory(std::move(readable), stays);
        }
        storeWarn(QStringLiteral("Quarantined %1 (preserved as %2)").arg(dataPath, kept));
        damagedListStepDone(DamagedListStep::damagedFileKept);
    }

    // One rename puts the new list in place (over the one never used, when
    // it is taken up again).
    QString why;
    // From here on the notice is not put back on a failure: the damaged file is at its kept name,
    // and the notice is what leads the next start to it when it finds the list missing or unused.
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
    s.damageNotice = notice;
    // The records just written are all that the new list holds, so their count also tells whether
    // it holds devices. runLoad says the notice again once the list is loaded.
    sayDamagedListNotice(count > 0);
    return true;
}

bool DeviceData::keepDamagedPartInMemory(QList<DeviceItem> readable, const QString &whereFile)
{
    auto &s = state();
    // runLoad shows this list while there is no devices box. The count below is taken from here
    // because `readable` has been moved from.
    s.readBeforeDamage = std::move(readable);
    const qsizetype count = s.readBeforeDamage->size();
    const QString shown = count == 0 ? QStringLiteral("none of its devices could be read")
                                     : QStringLiteral("%1 of its devices could be read, and only those are "
                                                      "shown")
                                           .arg(count);
    // `whereFile` is one or more whole sentences with their full stops, as the template goes on
    // with a new sentence right after it.
    storageFallbackReason =
        QStringLiteral("Your saved device list is damaged: %1. %2 Changes you make now are kept in memory only and "
                       "are lost when Kelzo Control closes. Restore that file from a backup, or keep it for support.")
            .arg(shown, whereFile);
    storageFallbackMode.setValue(true);
    // The result is fixed so that the steps of setUpListFromDamaged can return this call directly
    // as their failure.
    return false;
}

void DeviceData::restoreDamagedListNotice()
{
    auto &s = state();
    std::optional<Json> stored;
    try {
        if (s.settings)
            stored = s.settings->get(kDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be read: ") + errorText(e));
    }
    // Reset before parsing, so a stored text that cannot be read leaves no notice instead of an
    // older one.
    s.damageNotice.reset();
    if (stored && stored->is_string()) {
        try {
            s.damageNotice = parseJson(stored->get<QString>().toUtf8());
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("The notice of the damaged device list is unreadable: ") + errorText(e));
        }
    }
    // Without a notice there is nothing to say: the list is not asked.
    bool holdsDevices = false;
    if (s.damageNotice)
        try {
            // An id in the box is taken as a device held. If the box is absent or throws, the
            // answer stays false and the notice leaves out its counts.
            holdsDevices = s.devices && s.devices->highestIntKey();
        } catch (const std::exception &) {
        }
    // Also called without a notice, as that is what clears the texts and the flag left from
    // before.
    sayDamagedListNotice(holdsDevices);
}

void DeviceData::sayDamagedListNotice(bool listHoldsDevices)
{
    const auto &s = state();
    // Anything but an object is treated as no notice: value throws on other JSON kinds.
    if (!s.damageNotice || !s.damageNotice->is_object()) {
        damagedListNotice.clear();
        damagedListFile.clear();
        damagedListNoticeShown.setValue(false);
        return;
    }
    const Json &notice = *s.damageNotice;
    const QString kept = notice.value("kept", QString());
    const std::optional<qsizetype> held = notice.contains("held") && notice["held"].is_number_integer()
                                              ? std::optional(qsizetype(notice["held"].get<qint64>()))
                                              : std::nullopt;
    damagedListNotice = damageNotice(notice.value("read", qint64(0)), held, kept, listHoldsDevices);
    // The path is emptied when the file is gone, so nothing offers to open it, while the text
    // still gives its name and says that it is missing.
    damagedListFile = QFile::exists(kept) ? kept : QString();
    damagedListNoticeShown.setValue(true);
}

void DeviceData::dismissDamagedListNotice()
{
    state().damageNotice.reset();
    damagedListNotice.clear();
    damagedListFile.clear();
    damagedListNoticeShown.setValue(false);
    // The notice on screen is already gone by now. If the stored one cannot be removed, it is only
    // logged, and the notice comes back at the next start.
    try {
        if (auto box = state().settings)
            box->remove(kDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be dismissed for good: ") +
                  errorText(e));
    }
}

// Finishes a set-up of the settings that stopped between its two renames. Only that gap leaves the
// new box without one under the usual name; with both files there, the stop came earlier and the
// usual box, damaged or not, still counts.
void DeviceData::takeUpSettingsSetUpAgain()
{
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kSettingsBox);
    const QString building = dataPath + QStringLiteral(".new");
    if (!QFile::exists(building))
        return;
    // Written whole before the damaged box moved aside: with the box gone
    // it is the box; beside it, it is what a start that stopped left unfinished.
    if (QFile::exists(dataPath)) {
        // The building file may be only half written, and the box beside it still holds
        // everything, so the set-up can start over from there.
        removeDataFile(building);
        return;
    }
    QString why;
    if (moveDataFile(building, dataPath, &why))
        storeWarn(QStringLiteral("The settings set up again from a damaged box when Kelzo Control stopped are put in "
                                 "place as %1")
                      .arg(dataPath));
    else
        storeWarn(QStringLiteral("The settings set up again from a damaged box could not be put in place as %1: %2")
                      .arg(dataPath, why));
}

// Works like setUpListFromDamaged, except that the notice goes into the new box itself, because
// the box that would hold it is the damaged one. Without a result to return, success shows in
// s.settings being set.
void DeviceData::_setUpDamagedSettings(const QString &error)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kSettingsBox);
    const QString building = dataPath + QStringLiteral(".new");
    const QString kept = dataPath + QStringLiteral(".corrupt-") + quarantineStamp();
    storeWarn(QStringLiteral("%1 is damaged: %2; what it still gives is kept").arg(dataPath, error));
    // The file is read directly and renamed below, so the store must let go of it first.
    if (kv().isBoxOpen(kSettingsBox))
        kv().closeBox(kSettingsBox);
    s.settings.reset();

    const KvFileRead read = KvStore::readFileAsFarAsItGoes(kSettingsBox, dataPath);
    const KvDecoder decode = KvStore::decoderOf(kSettingsBox, QByteArray());
    std::vector<std::pair<KvKey, Json>> entries;
    Json lost = Json::array();
    // Losses come from two sides: records that were read but do not decode, and below, keys whose
    // values could not be read. Both go into one list of names for the notice.
    for (const KvStoredEntry &entry : read.entries) {
        try {
            entries.emplace_back(entry.key, decode(entry.key, entry.stored));
        } catch (const std::exception &) {
            lost.push_back(kvKeyText(entry.key));
        }
    }
    for (const KvKey &key : read.unread)
        lost.push_back(kvKeyText(key));
    // Counts only what was decoded: of 20 entries read, 2 of which do not decode, 18 are noted as
    // read and 2 keys as lost.
    Json notice{{"read", qint64(entries.size())}, {"lost", lost}, {"kept", kept}};
    if (read.held)
        notice["held"] = qint64(*read.held);

    const auto unavailable = [&](const QString &why) {
        removeDataFile(building);
        storeWarn(QStringLiteral("The damaged settings could not be set up again (%1); the settings are the defaults "
                                 "until the next start and %2 stays as it is")
                      .arg(why, dataPath));
        damagedSettingsNotice =
            QStringLiteral("Your app settings are damaged and could not be set up again (%1): Kelzo Control runs on "
                           "its default settings and keeps no change to them until it starts again. The damaged file "
                           "stays in the program's data folder as %2. Free space on the disk, then restart Kelzo "
                           "Control.")
                .arg(why, QDir::toNativeSeparators(dataPath));
        damagedSettingsFile = dataPath;
        damagedSettingsNoticeShown.setValue(true);
    };
    // The new box, its notice inside, is whole before the damaged one moves.
    removeDataFile(building);
    try {
        const std::shared_ptr<KvBox> box = kv().openBoxFile(kSettingsBox, building, QByteArray());
        box->putAll(entries);
        // Written after the entries, so it replaces a notice of earlier damage that came along
        // among them. The notice of a damaged device list is an ordinary entry here and moves over
        // with the others.
        box->put(kSettingsDamageNoticeKey, Json(toJsonText(notice)));
        box->close();
    } catch (const std::exception &e) {
        unavailable(errorText(e));
        return;
    }
    QString why;
    // Between this rename and the next there is no settings file under the usual name;
    // takeUpSettingsSetUpAgain covers a stop in that gap.
    if (!moveDataFile(dataPath, kept, &why)) {
        unavailable(why);
        return;
    }
    storeWarn(QStringLiteral("Quarantined %1 (preserved as %2)").arg(dataPath, kept));
    if (!moveDataFile(building, dataPath, &why)) {
        // The next start puts it in place.
        unavailable(why);
        return;
    }
    try {
        s.settings = kv().openBox(kSettingsBox);
    } catch (const std::exception &e) {
        unavailable(errorText(e));
        return;
    }
    storeWarn(QStringLiteral("%1 of the settings read from %2 are the settings now").arg(entries.size()).arg(kept));
    // Read back from the new box rather than passed on, so the user sees the same text now as
    // after a restart.
    restoreDamagedSettingsNotice();
}

void DeviceData::restoreDamagedSettingsNotice()
{
    std::optional<Json> stored;
    try {
        if (auto box = state().settings)
            stored = box->get(kSettingsDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged settings could not be read: ") + errorText(e));
    }
    // Starts as JSON null, which is not an object. No box, no stored notice and a text that does
    // not parse therefore all end in the branch that clears the notice.
    Json notice;
    try {
        if (stored && stored->is_string())
            notice = parseJson(stored->get<QString>().toUtf8());
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged settings is unreadable: ") + errorText(e));
    }
    if (!notice.is_object()) {
        damagedSettingsNotice.clear();
        damagedSettingsFile.clear();
        damagedSettingsNoticeShown.setValue(false);
        return;
    }
    const QString kept = notice.value("kept", QString());
    damagedSettingsNotice = settingsDamageNotice(notice);
    // As with the list, an empty path means that the file is no longer there, while the text still
    // names it.
    damagedSettingsFile = QFile::exists(kept) ? kept : QString();
    damagedSettingsNoticeShown.setValue(true);
}

void DeviceData::dismissDamagedSettingsNotice()
{
    damagedSettingsNotice.clear();
    damagedSettingsFile.clear();
    damagedSettingsNoticeShown.setValue(false);
    try {
        // Without a settings box there is no stored notice to remove, and clearing what is shown
        // is enough.
        if (auto box = state().settings)
            box->remove(kSettingsDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged settings could not be dismissed for good: ") + errorText(e));
    }
}

// Moves aside the files of each box that no other process holds and that still does not open, and
// tells whether at least one file moved. A box that is only locked, or opens now, keeps its files.
bool DeviceData::_quarantineStoreFiles()
{
    auto &s = state();
    bool moved = false;
    try {
        // The store's own boxes are closed first, or the lock check and the trial opening below
        // would meet the locks of this very process.
        for (const QString &name : {kDevicesBox, kSettingsBox})
            if (kv().isBoxOpen(name))
                kv().closeBox(name);
        // Without the key a sound list fails to open just like a broken one, so the trial below
        // would prove nothing. The settings stay in place too.
        if (s.keyUnavailable) {
            storeWarn(QStringLiteral("The device list cannot be opened without its key; no file is moved aside"));
            return false;
        }
        const QString folder = m_context.paths().documents();
        // Taken once, so the files of both boxes moved in one go carry the same stamp and can be
        // matched later.
        const QString stamp = quarantineStamp();
        for (const QString &name : {kDevicesBox, kSettingsBox}) {
            const QString dataPath = KvStore::dataFilePath(folder, name);
            // A box is passed over only when both files are absent; a lock file left alone is
            // still looked at, as it can keep a box from opening.
            if (!QFile::exists(dataPath) && !QFile::exists(KvStore::lockFilePath(folder, name)))
                continue;
            // A live second instance keeps its files; so does a box that opens.
            if (KvStore::isLockedByOtherProcess(folder, name)) {
                storeWarn(QStringLiteral("Box %1 is in use by another process; its files stay in place").arg(name));
                continue;
            }
            try {
                kv().init(folder);
                // One last trial after all the retries: whatever kept the box from opening may
                // have ended by now, and a box that opens must not be moved away.
                kv().openBox(name, name == kDevicesBox ? s.devicesKey : QByteArray());
                kv().closeBox(name);
                storeWarn(QStringLiteral("Box %1 opens on its own; its files stay in place").arg(name));
                continue;
            } catch (const KvBoxLockedError &) {
                // Another process took the box between the check above and this trial. This has to
                // be caught before the general store error, which lets the files be moved.
                continue;
            } catch (const KvStoreError &) {
            }
            // Each file is moved on its own: if one rename fails, it is logged and the other is
            // still tried.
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
    // Also reached after an exception, and then still true if a file had moved before it, so the
    // log line in initDatabase fits what happened.
    return moved;
}

} // namespace kelzo
