// A store file that reads less than it holds: the device list or the
// settings set up anew from what it gives, the damaged file kept aside, and
// what the user is told of it at every start until they dismiss it.
#include "core/common/error_text.h"
#include "core/common/json.h"
#include "core/data/device_data.h"
#include "core/data/device_data_files.h"
#include "core/data/device_data_state.h"
#include "core/data/store_log.h"
#include "core/services/service_provider.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelzo {

using namespace device_store;

namespace {

const QString kDamageNoticeKey = QStringLiteral("device_list_damage_notice");
const QString kSettingsDamageNoticeKey = QStringLiteral("settings_damage_notice");

// Where a damaged file is kept, as the user finds it: its name, and the
// program's data folder as such with its path.
QString keptFileSentence(const QString &kept)
{
    const QFileInfo file(kept);
    if (!file.exists())
        return QStringLiteral("The damaged file, kept as %1, is no longer in the program's data folder.")
            .arg(file.fileName());
    return QStringLiteral("The damaged file is kept as %1 in the program's data folder, %2.")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
}

// What the user is told of a devices file that could not be read whole,
// until they dismiss it: what could be read of what it held and that it is
// the list now (only over a list that holds devices), how an export saved
// before brings the rest back without touching those, and where the damaged
// file is.
QString damageNotice(qsizetype read, std::optional<qsizetype> held, const QString &kept, bool listHoldsDevices)
{
    QString text;
    const bool allRead = held && *held <= read;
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
    // Loaded over the devices read, an export would replace them by its older
    // copies (or, in the mode that replaces the list, drop those added since):
    // the mode that only adds what is missing is named.
    if (read > 0 && listHoldsDevices && !allRead)
        text += QStringLiteral(" An older export adds the rest (App Settings \u2192 Load raw configuration, "
                               "\u201cInsert only\u201d).");
    else if (!allRead)
        text += QStringLiteral(" An older export brings them back (App Settings \u2192 Load raw configuration).");
    return text + u' ' + keptFileSentence(kept);
}

// What the user is told of a settings box set up again from a damaged one:
// how many settings were kept of how many, as far as the file tells, and
// which went back to their defaults.
QString settingsDamageNotice(const Json &notice)
{
    const qint64 read = notice.value("read", qint64(0));
    // -1: the file does not tell.
    const qint64 held = notice.contains("held") && notice["held"].is_number_integer()
                            ? std::max(notice["held"].get<qint64>(), read)
                            : -1;
    const bool heldKnown = held >= 0;
    QStringList lost;
    if (const auto it = notice.find("lost"); it != notice.end() && it->is_array())
        for (const Json &key : *it)
            if (key.is_string())
                lost << key.get<QString>();
    QString text;
    if (read == 0)
        return QStringLiteral("Your app settings were damaged and none of them could be read: every setting is back at "
                              "its default. ") +
               keptFileSentence(notice.value("kept", QString()));
    if (heldKnown && held == read)
        text = QStringLiteral("Your app settings were damaged: all %1 could be read and were kept.").arg(read);
    else if (heldKnown)
        text = QStringLiteral("Your app settings were damaged: %1 of %2 could be read and were kept").arg(read).arg(held);
    else
        text = QStringLiteral("Your app settings were damaged: %1 could be read and were kept").arg(read);
    if (!heldKnown || held > read) {
        // The settings named, as far as the notice has room, then how many
        // more there are and those whose names could not be read.
        constexpr qsizetype kNamed = 8;
        QStringList named = lost.mid(0, kNamed);
        if (lost.size() > kNamed)
            named << QStringLiteral("%1 more").arg(lost.size() - kNamed);
        const qint64 unnamed = heldKnown ? held - read - qint64(lost.size()) : 0;
        if (unnamed > 0)
            named << (unnamed == 1 ? QStringLiteral("1 whose name could not be read")
                                   : QStringLiteral("%1 whose names could not be read").arg(unnamed));
        if (!heldKnown)
            text += named.isEmpty() ? QStringLiteral("; any others are back at their defaults.")
                                    : QStringLiteral("; these are back at their defaults: %1, and any others whose names "
                                                     "could not be read.")
                                          .arg(named.join(QStringLiteral(", ")));
        else
            text += QStringLiteral("; these are back at their defaults: %1.").arg(named.join(QStringLiteral(", ")));
    }
    return text + u' ' + keptFileSentence(notice.value("kept", QString()));
}

} // namespace

bool DeviceData::_setAsideDamagedDeviceList(DamagedRead read)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    // Ids of the records that could not be read are never handed out again:
    // the new list starts after the highest id the damaged file can still
    // tell, and after every id read.
    if (s.devices) {
        try {
            if (const std::optional<qint64> highest = s.devices->highestIntKeyEver())
                read.highestId = std::max(read.highestId.value_or(*highest), *highest);
        } catch (const std::exception &e) {
            storeWarn(QStringLiteral("The highest id of the damaged device list could not be read: ") + errorText(e));
        }
    }
    storeWarn(QStringLiteral("%1 could not be read to its end: %2").arg(dataPath, read.error));
    return setUpListFromDamaged(
        DamagedList{dataPath + QStringLiteral(".corrupt-") + quarantineStamp(), true, read.highestId, read.held,
                    std::move(read.others)},
        std::move(read.readable));
}

bool DeviceData::_setAsideUnopenedDeviceList(const QString &error)
{
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
    storeWarn(QStringLiteral("%1 does not open: %2; what it still gives is read from it").arg(dataPath, error));
    const KvFileRead read = KvStore::readFileAsFarAsItGoes(kDevicesBox, dataPath, state().devicesKey);
    const KvDecoder decode = KvStore::decoderOf(kDevicesBox, state().devicesKey);
    DamagedRead damaged{{}, error, read.highestIntKey, read.held, {}};
    qsizetype unopened = 0;
    for (const KvStoredEntry &entry : read.entries) {
        std::optional<Json> value;
        try {
            value = decode(entry.key, entry.stored);
            damaged.readable.append(DeviceItem::fromMap(*value));
        } catch (const std::exception &) {
            if (!value)
                ++unopened;
            else if (const auto *id = std::get_if<qint64>(&entry.key))
                damaged.others.emplace_back(*id, std::move(*value));
        }
    }
    if (unopened + qsizetype(damaged.others.size()) > 0)
        storeWarn(QStringLiteral("%1 records read from %2 do not open as devices")
                      .arg(unopened + qsizetype(damaged.others.size()))
                      .arg(dataPath));
    // Every device read and every one the file names unread was held.
    const qsizetype devices = damaged.readable.size() + unopened + qsizetype(read.unread.size());
    if (damaged.held || read.whole)
        damaged.held = std::max(damaged.held.value_or(0) - qsizetype(damaged.others.size()), devices);
    return setUpListFromDamaged(
        DamagedList{dataPath + QStringLiteral(".corrupt-") + quarantineStamp(), true, damaged.highestId, damaged.held,
                    std::move(damaged.others)},
        std::move(damaged.readable));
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
        // newest file set aside that is this list's is that file: sealed
        // with its key, or, where the damage left that unreadable, holding
        // a record that opens with it.
        const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kDevicesBox);
        const QFileInfo list(dataPath);
        QStringList aside = list.dir().entryList({list.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files, QDir::Name);
        const KvDecoder decode = s.devices->decoder();
        const auto opensWithTheKey = [&decode, &s](const QString &kept) {
            const KvFileRead read = KvStore::readFileAsFarAsItGoes(kDevicesBox, kept, s.devicesKey);
            return std::any_of(read.entries.cbegin(), read.entries.cend(), [&decode](const KvStoredEntry &entry) {
                try {
                    decode(entry.key, entry.stored);
                    return true;
                } catch (const std::exception &) {
                    return false;
                }
            });
        };
        for (auto it = aside.crbegin(); it != aside.crend(); ++it) {
            const bool sideFile = std::any_of(kSideFileSuffixes.begin(), kSideFileSuffixes.end(),
                                              [&](const char *suffix) { return it->endsWith(QLatin1String(suffix)); });
            const QString kept = list.dir().filePath(*it);
            if (!sideFile && (KvStore::fileOpensWithKey(kDevicesBox, kept, s.devicesKey) || opensWithTheKey(kept)))
                return kept;
        }
        return std::nullopt;
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("Whether the device list is to be set up from a damaged one could not be told: ") +
                  errorText(e));
        return std::nullopt;
    }
}

bool DeviceData::_takeUpKeptDamagedList(const QString &kept, DamagedRead read)
{
    try {
        if (const std::optional<qint64> highest = KvStore::highestIntKeyEverOfFile(kept))
            read.highestId = std::max(read.highestId.value_or(*highest), *highest);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The highest id of the damaged device list could not be read: ") + errorText(e));
    }
    storeWarn(QStringLiteral("The device list was being set up from the damaged list kept as %1 when Kelzo Control "
                             "stopped; it is set up from that file again%2")
                  .arg(kept, read.error.isEmpty() ? QString() : QStringLiteral(" (") + read.error + u')'));
    return setUpListFromDamaged(DamagedList{kept, false, read.highestId, read.held, std::move(read.others)},
                                std::move(read.readable));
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
    for (const auto &[id, value] : damaged.others)
        highestId = std::max(highestId.value_or(id), id);
    // Where the file no longer tells how many devices it held (it was cut
    // short), ids past those it tells may have been taken as well.
    if (!highestId || (!damaged.held && *highestId < kUnknownIdsMargin - 1)) {
        highestId = kUnknownIdsMargin - 1;
        storeWarn(QStringLiteral("The damaged device list %1 does not tell every id it held; new devices take ids from "
                                 "%2 on, so that none takes the id of a device in it")
                      .arg(damaged.isTheList ? dataPath : kept)
                      .arg(kUnknownIdsMargin));
    }
    const qsizetype count = readable.size();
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
    if (damaged.held)
        notice["held"] = std::max(*damaged.held, count);
    std::optional<Json> noticeBefore;
    try {
        if (!s.settings)
            throw KvStoreError(QStringLiteral("the settings are not available"));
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
        for (const auto &[id, value] : damaged.others)
            entries.emplace_back(id, value);
        const std::shared_ptr<KvBox> box = kv().openBoxFile(kDevicesBox, building, s.devicesKey);
        box->putAll(entries);
        // The mark also tells a later start that this list was set up, not
        // left empty part way.
        box->keepIntKeyMark(*highestId);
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
            return keepDamagedPartInMemory(std::move(readable), stays);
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
    s.damageNotice = notice;
    sayDamagedListNotice(count > 0);
    return true;
}

bool DeviceData::keepDamagedPartInMemory(QList<DeviceItem> readable, const QString &whereFile)
{
    auto &s = state();
    s.readBeforeDamage = std::move(readable);
    const qsizetype count = s.readBeforeDamage->size();
    const QString shown = count == 0 ? QStringLiteral("none of its devices could be read")
                                     : QStringLiteral("%1 of its devices could be read, and only those are "
                                                      "shown")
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
    auto &s = state();
    std::optional<Json> stored;
    try {
        if (s.settings)
            stored = s.settings->get(kDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged device list could not be read: ") + errorText(e));
    }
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
            holdsDevices = s.devices && s.devices->highestIntKey();
        } catch (const std::exception &) {
        }
    sayDamagedListNotice(holdsDevices);
}

void DeviceData::sayDamagedListNotice(bool listHoldsDevices)
{
    const auto &s = state();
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
    damagedListFile = QFile::exists(kept) ? kept : QString();
    damagedListNoticeShown.setValue(true);
}

void DeviceData::dismissDamagedListNotice()
{
    state().damageNotice.reset();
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

void DeviceData::takeUpSettingsSetUpAgain()
{
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kSettingsBox);
    const QString building = dataPath + QStringLiteral(".new");
    if (!QFile::exists(building))
        return;
    // Written whole before the damaged box moved aside: with the box gone
    // it is the box; beside it, it is what a start that stopped left unfinished.
    if (QFile::exists(dataPath)) {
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

void DeviceData::_setUpDamagedSettings(const QString &error)
{
    auto &s = state();
    const QString dataPath = KvStore::dataFilePath(m_context.paths().documents(), kSettingsBox);
    const QString building = dataPath + QStringLiteral(".new");
    const QString kept = dataPath + QStringLiteral(".corrupt-") + quarantineStamp();
    storeWarn(QStringLiteral("%1 is damaged: %2; what it still gives is kept").arg(dataPath, error));
    if (kv().isBoxOpen(kSettingsBox))
        kv().closeBox(kSettingsBox);
    s.settings.reset();

    const KvFileRead read = KvStore::readFileAsFarAsItGoes(kSettingsBox, dataPath, QByteArray());
    const KvDecoder decode = KvStore::decoderOf(kSettingsBox, QByteArray());
    std::vector<std::pair<KvKey, Json>> entries;
    Json lost = Json::array();
    for (const KvStoredEntry &entry : read.entries) {
        try {
            entries.emplace_back(entry.key, decode(entry.key, entry.stored));
        } catch (const std::exception &) {
            lost.push_back(kvKeyText(entry.key));
        }
    }
    for (const KvKey &key : read.unread)
        lost.push_back(kvKeyText(key));
    Json notice{{"read", qint64(entries.size())}, {"lost", lost}, {"kept", kept}};
    // What was read and what is named lost are all held, whatever the
    // file's list of keys says.
    if (read.held || read.whole)
        notice["held"] = std::max(qint64(read.held.value_or(0)), qint64(entries.size() + lost.size()));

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
        box->put(kSettingsDamageNoticeKey, Json(toJsonText(notice)));
        box->close();
    } catch (const std::exception &e) {
        unavailable(errorText(e));
        return;
    }
    QString why;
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
    damagedSettingsFile = QFile::exists(kept) ? kept : QString();
    damagedSettingsNoticeShown.setValue(true);
}

void DeviceData::dismissDamagedSettingsNotice()
{
    damagedSettingsNotice.clear();
    damagedSettingsFile.clear();
    damagedSettingsNoticeShown.setValue(false);
    try {
        if (auto box = state().settings)
            box->remove(kSettingsDamageNoticeKey);
    } catch (const std::exception &e) {
        storeWarn(QStringLiteral("The notice of the damaged settings could not be dismissed for good: ") + errorText(e));
    }
}

} // namespace kelzo
