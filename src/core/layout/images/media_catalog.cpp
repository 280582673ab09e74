/*
 * Keeps one metadata record per image content, keyed by its SHA-256, in a JSON file that is loaded
 * on first use and held in memory. Readers go through ensureLoaded, which drops the held records
 * when the file's version no longer matches m_fileStamp. Writers run inside change, which takes
 * the file lock, reads the records afresh, applies the edit and puts the old records back if it
 * throws; save then replaces the whole file. A file that cannot be loaded turns the repository
 * read-only, so its content is not overwritten until clearAll starts an empty catalog. Backfilling
 * adds records for stored images that have none.
 */
#include "core/layout/images/media_catalog.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "platform/file_replace.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace kelzo::layout {

namespace {

// Written into each saved file. A load accepts this number or a lower one and refuses a higher
// one.
constexpr int kCatalogVersion = 1;

qint64 catalogNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Lenient reading: a number or boolean where text is expected becomes its JSON text, so 12 reads
// as "12", and null becomes empty text.
QString catalogTextForm(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_null())
        return QString();
    return toJsonText(value);
}

// A missing key and an explicit null both give none, so the caller's default applies. An empty
// string counts as present and is kept: a stored title of "" does not turn into "Image".
std::optional<QString> catalogOptionalText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return catalogTextForm(*it);
}

// Missing and null give none, but any other value that is not a number throws. From fromJson that
// exception ends the whole load in ensureLoaded, not just the one record.
std::optional<qint64> catalogOptionalNumber(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_float())
        return json::wholeNumber(it->get<double>());
    if (it->is_number())
        return json::toInt(*it);
    throw KelzoException(QStringLiteral("%1 is not a number").arg(QLatin1String(key)));
}

// The position of the matching name is cast to the enum, so each table must list its names in the
// order of the enumerators. "cloud" sits at position 2 of the residency names and gives
// MediaResidency(2). The match is case-sensitive, and null or an unknown name gives the fallback.
template <typename E, size_t N>
E parseCatalogName(const Json &value, const std::array<const char *, N> &names, E fallback)
{
    if (value.is_null())
        return fallback;
    const QString text = catalogTextForm(value);
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return E(i);
    return fallback;
}

// These spellings are what the catalog file holds, and they are indexed by enumerator value when
// writing. Renaming one makes records already saved with it read back as the fallback.
constexpr std::array<const char *, 6> kProvenanceNames{"picked", "preloaded", "portableImport", "mcpImport", "onlineCache", "unknown"};
constexpr std::array<const char *, 3> kResidencyNames{"local", "remoteUrl", "cloud"};
constexpr std::array<const char *, 4> kSyncStateNames{"localOnly", "pendingUpload", "synced", "remoteOnly"};

// Keeps the order and skips exact, case-sensitive repeats, also those inside the second list: [a,
// b] with [b, c, c] gives [a, b, c].
void appendMissingTexts(QStringList &into, const QStringList &more)
{
    for (const QString &item : more)
        if (!into.contains(item))
            into.append(item);
}

} // namespace

QString mediaProvenanceName(MediaProvenance value) { return QLatin1String(kProvenanceNames[size_t(value)]); }
MediaProvenance parseMediaProvenance(const Json &value) { return parseCatalogName(value, kProvenanceNames, MediaProvenance::unknown); }
MediaResidency parseMediaResidency(const Json &value) { return parseCatalogName(value, kResidencyNames, MediaResidency::local); }
MediaSyncState parseMediaSyncState(const Json &value) { return parseCatalogName(value, kSyncStateNames, MediaSyncState::localOnly); }

// Anything but an array gives an empty list. Elements are trimmed and blank ones dropped, so [" a
// ", 5, null] gives "a" and "5". Repeats stay.
QStringList MediaCatalogEntry::stringList(const Json &value)
{
    QStringList list;
    if (!value.is_array())
        return list;
    for (const Json &element : value) {
        const QString text = catalogTextForm(element).trimmed();
        if (!text.isEmpty())
            list.append(text);
    }
    return list;
}

// Only the hash is required: without one the record is skipped by the loader and is gone after the
// next save. The same happens to fields not read here, because save writes just what toJson
// produces; extras is the one place where unknown keys survive.
std::optional<MediaCatalogEntry> MediaCatalogEntry::fromJson(const Json &map)
{
    const QString hash = catalogOptionalText(map, "contentSha256").value_or(QString()).trimmed().toLower();
    if (hash.isEmpty())
        return std::nullopt;
    // Read once, so a record lacking both times gets the same value for each.
    const qint64 now = catalogNowMs();
    MediaCatalogEntry e;
    e.contentSha256 = hash;
    e.title = catalogOptionalText(map, "title").value_or(QStringLiteral("Image"));
    e.tags = stringList(map.value("tags", Json()));
    e.categories = stringList(map.value("categories", Json()));
    e.mediaType = catalogOptionalText(map, "mediaType").value_or(QStringLiteral("image/png"));
    e.kind = catalogOptionalText(map, "kind").value_or(QStringLiteral("raster"));
    e.provenance = parseMediaProvenance(map.value("provenance", Json()));
    e.sourceLabel = catalogOptionalText(map, "sourceLabel");
    e.createdAtMs = catalogOptionalNumber(map, "createdAtMs").value_or(now);
    e.updatedAtMs = catalogOptionalNumber(map, "updatedAtMs").value_or(now);
    e.lastUsedAtMs = catalogOptionalNumber(map, "lastUsedAtMs");
    e.residency = parseMediaResidency(map.value("residency", Json()));
    e.localRef = catalogOptionalText(map, "localRef");
    e.remoteUrl = catalogOptionalText(map, "remoteUrl");
    e.cloudAssetId = catalogOptionalText(map, "cloudAssetId");
    e.accountScope = catalogOptionalText(map, "accountScope");
    e.syncState = parseMediaSyncState(map.value("syncState", Json()));
    if (const auto extras = map.find("extras"); extras != map.end() && extras->is_object())
        e.extras = *extras;
    e.byteSize = catalogOptionalNumber(map, "byteSize").value_or(0);
    return e;
}

// Optional fields that are not set and empty extras are left out, which fromJson reads back as
// absent. editEntry compares this output to see whether anything changed, so a field missing here
// would be neither saved nor noticed as edited.
Json MediaCatalogEntry::toJson() const
{
    Json j = Json::object();
    j["contentSha256"] = contentSha256;
    j["title"] = title;
    j["tags"] = tags;
    j["categories"] = categories;
    j["mediaType"] = mediaType;
    j["kind"] = kind;
    j["provenance"] = mediaProvenanceName(provenance);
    if (sourceLabel)
        j["sourceLabel"] = *sourceLabel;
    j["createdAtMs"] = createdAtMs;
    j["updatedAtMs"] = updatedAtMs;
    if (lastUsedAtMs)
        j["lastUsedAtMs"] = *lastUsedAtMs;
    j["residency"] = kResidencyNames[size_t(residency)];
    if (localRef)
        j["localRef"] = *localRef;
    if (remoteUrl)
        j["remoteUrl"] = *remoteUrl;
    if (cloudAssetId)
        j["cloudAssetId"] = *cloudAssetId;
    if (accountScope)
        j["accountScope"] = *accountScope;
    j["syncState"] = kSyncStateNames[size_t(syncState)];
    if (extras.is_object() && !extras.empty())
        j["extras"] = extras;
    j["byteSize"] = byteSize;
    return j;
}

MediaCatalogRepository::MediaCatalogRepository(QString supportFolder, LayoutImageStore &images)
    : m_supportFolder(std::move(supportFolder)), m_images(images)
{
}

// The folder is created on first use, not in the constructor. The path is remembered only once the
// folder exists, so a failed attempt is tried again on the next call.
QString MediaCatalogRepository::folder()
{
    if (m_folder.isEmpty()) {
        const QString path = m_supportFolder + QStringLiteral("/kv2_media_catalog");
        if (!QDir().mkpath(path))
            throw MediaCatalogError(QStringLiteral("Could not create the media catalog folder %1").arg(path));
        m_folder = path;
    }
    return m_folder;
}

// Needs loaded records and a hash already trimmed and in lower case, the form in which records are
// kept. Gives -1 when there is none.
qsizetype MediaCatalogRepository::indexOf(const QString &hash) const
{
    for (size_t i = 0; i < m_entries->size(); ++i)
        if ((*m_entries)[i].contentSha256 == hash)
            return qsizetype(i);
    return -1;
}

// Leaves either m_entries filled, or m_entries empty with m_readOnly and m_loadError set. Callers
// must test m_entries before using it, since a failed load is not thrown.
void MediaCatalogRepository::ensureLoaded()
{
    // Another window of this profile may have written the file since.
    if (m_entries && fileVersionOf(folder() + QStringLiteral("/catalog.json")) != m_fileStamp)
        m_entries.reset();
    // After a failed load the file is not tried again; only clearAll lifts the read-only state.
    if (m_entries || m_readOnly)
        return;
    m_loadError.reset();
    const QString path = folder() + QStringLiteral("/catalog.json");
    // Taken before reading: if the file is replaced in between, the stamp is the older one and the
    // next call loads again. Taken afterwards, it could vouch for content that was never read.
    m_fileStamp = fileVersionOf(path);
    QFile file(path);
    if (!file.exists()) {
        m_entries.emplace();
        return;
    }
    // The file is copied aside before the state changes, so the unreadable content is still at
    // hand if the catalog is later cleared.
    const auto fail = [&](const QString &error) {
        backupCatalogFile();
        m_loadError = error;
        m_readOnly = true;
        m_entries.reset();
    };
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw KelzoException(file.errorString());
        const Json root = parseJson(file.readAll());
        if (!root.is_object())
            return fail(QStringLiteral("Media catalog is not a JSON object"));
        // A file without a version counts as 1. Version 2 would be refused here, because reading
        // it with these rules and saving it could lose fields.
        const qint64 version = catalogOptionalNumber(root, "version").value_or(1);
        if (version > kCatalogVersion)
            return fail(QStringLiteral("Media catalog version %1 is newer than supported (%2).").arg(version).arg(kCatalogVersion));
        std::vector<MediaCatalogEntry> loaded;
        if (const auto entries = root.find("entries"); entries != root.end() && entries->is_object()) {
            // The name of each item is ignored; the hash inside the record decides. Two items
            // whose hashes differ only in case or outer spaces become one record, the later one
            // taking the earlier one's place.
            for (const auto &[name, value] : entries->items()) {
                if (!value.is_object())
                    continue;
                std::optional<MediaCatalogEntry> entry = MediaCatalogEntry::fromJson(value);
                if (!entry)
                    continue;
                const auto same = std::find_if(loaded.begin(), loaded.end(),
                                               [&](const MediaCatalogEntry &e) { return e.contentSha256 == entry->contentSha256; });
                if (same != loaded.end())
                    *same = std::move(*entry);
                else
                    loaded.push_back(std::move(*entry));
            }
        }
        // Set only after every record was read, so an exception halfway never leaves a partial
        // catalog that a save could write over the full one.
        m_entries = std::move(loaded);
    } catch (const std::exception &e) {
        qWarning().noquote() << "MediaCatalog: load failed:" << e.what();
        fail(QStringLiteral("Failed to load media catalog: ") + errorText(e));
    }
}

// Uses m_folder directly, so folder() must have succeeded before; ensureLoaded sees to that.
// Problems are only logged, since the load error is what the caller needs to hear about.
void MediaCatalogRepository::backupCatalogFile()
{
    if (m_backedUp)
        return;
    // Set before the attempt, so one repository object tries this once, whether or not it works.
    m_backedUp = true;
    const QString path = m_folder + QStringLiteral("/catalog.json");
    QFile source(path);
    if (!source.exists())
        return;
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "MediaCatalog: backup failed:" << source.errorString();
        return;
    }
    // A backup that cannot be written whole leaves the one made before.
    const FileReplaceResult written = replaceFileWhole(path + QStringLiteral(".bak"), source.readAll());
    if (!written)
        qWarning().noquote() << "MediaCatalog: backup failed:" << written.reason;
}

// Turns the quiet failure of ensureLoaded into an exception, with the load error as its text when
// there is one. Readers skip this and simply return nothing.
void MediaCatalogRepository::guardChange()
{
    ensureLoaded();
    if (m_readOnly || !m_entries)
        throw MediaCatalogError(m_loadError.value_or(QStringLiteral("Media catalog is read-only and cannot be updated")));
}

// Runs an edit as all or nothing and passes on its result. The edit itself must call save when it
// changed something; an edit that returns without saving leaves the file untouched.
template <typename Change>
auto MediaCatalogRepository::change(Change &&apply) -> decltype(apply())
{
    const FileChangeLock lock(folder() + QStringLiteral("/catalog.json"));
    if (!lock.held())
        throw MediaCatalogError(QStringLiteral("The media catalog could not be saved: %1. Nothing was changed.").arg(lock.reason()));
    // The records as the file holds them now, so that what another window
    // added stays.
    m_entries.reset();
    guardChange();
    // A full copy, because edits alter m_entries before save can fail. Without it, readers would
    // see records that never reached the disk: m_fileStamp still matches the file, so nothing
    // would trigger a reload.
    const std::vector<MediaCatalogEntry> before = *m_entries;
    try {
        return apply();
    } catch (...) {
        m_entries = before;
        throw;
    }
}

// Expects the caller to hold the file lock, as change and clearAll do.
void MediaCatalogRepository::save()
{
    if (m_readOnly)
        throw MediaCatalogError(QStringLiteral("Media catalog is read-only after a load error"));
    Json entries = Json::object();
    for (const MediaCatalogEntry &entry : *m_entries)
        entries[entry.contentSha256.toStdString()] = entry.toJson();
    const QByteArray bytes = toJsonBytes(Json{{"version", kCatalogVersion}, {"entries", entries}});
    const QString path = folder() + QStringLiteral("/catalog.json");
    const FileReplaceResult written = replaceFileWhole(path, bytes);
    if (!written)
        throw MediaCatalogError(QStringLiteral("The media catalog could not be saved: %1. Nothing was changed.").arg(written.reason));
    // Records our own write, so that the next ensureLoaded does not take it for another window's
    // and load again.
    m_fileStamp = fileVersionOf(path);
}

MediaCatalogEntry MediaCatalogRepository::upsert(const MediaUpsert &change)
{
    // The parameter hides the member function of the same name, hence the explicit this.
    return this->change([&] { return upsertLoaded(change); });
}

// Adds a record or merges into the one with the same hash. In a merge, tags and categories only
// grow, extras are overwritten key by key, and a blank title or an absent localRef or sourceLabel
// keeps the old value. Media type and byte size are always replaced, createdAtMs never.
MediaCatalogEntry MediaCatalogRepository::upsertLoaded(const MediaUpsert &change)
{
    const QString key = change.contentSha256.trimmed().toLower();
    const qint64 now = catalogNowMs();
    const QString title = change.title.trimmed();
    const qsizetype i = indexOf(key);
    MediaCatalogEntry record;
    if (i < 0) {
        record.contentSha256 = key;
        record.title = title.isEmpty() ? QStringLiteral("Image") : title;
        record.tags = change.tags;
        record.categories = change.categories;
        record.mediaType = change.mediaType;
        record.provenance = change.provenance;
        record.sourceLabel = change.sourceLabel;
        record.createdAtMs = record.updatedAtMs = now;
        record.localRef = change.localRef;
        record.extras = change.extras.is_object() ? change.extras : Json::object();
        record.byteSize = change.byteSize;
        m_entries->push_back(record);
    } else {
        record = (*m_entries)[size_t(i)];
        appendMissingTexts(record.tags, change.tags);
        appendMissingTexts(record.categories, change.categories);
        if (change.extras.is_object())
            for (const auto &[k, v] : change.extras.items())
                record.extras[k] = v;
        if (!title.isEmpty())
            record.title = title;
        record.mediaType = change.mediaType;
        if (change.localRef)
            record.localRef = change.localRef;
        record.byteSize = change.byteSize;
        // A known origin is kept; only the placeholder that backfilling gives is replaced by a
        // real one.
        if (record.provenance == MediaProvenance::unknown)
            record.provenance = change.provenance;
        if (change.sourceLabel)
            record.sourceLabel = change.sourceLabel;
        record.updatedAtMs = now;
        // The merged record is marked as local and not synced, whatever it was before; its
        // remoteUrl and cloudAssetId stay.
        record.residency = MediaResidency::local;
        record.syncState = MediaSyncState::localOnly;
        (*m_entries)[size_t(i)] = record;
    }
    save();
    return record;
}

std::optional<MediaCatalogEntry> MediaCatalogRepository::getBySha256(const QString &hash)
{
    ensureLoaded();
    if (!m_entries)
        return std::nullopt;
    const qsizetype i = indexOf(hash.trimmed().toLower());
    if (i < 0)
        return std::nullopt;
    return (*m_entries)[size_t(i)];
}

void MediaCatalogRepository::removeBySha256(const QString &hash)
{
    change([&] {
        const qsizetype i = indexOf(hash.trimmed().toLower());
        // An unknown hash is no error, and the file is not written.
        if (i < 0)
            return;
        m_entries->erase(m_entries->begin() + i);
        save();
    });
}

QList<MediaCatalogEntry> MediaCatalogRepository::listEntries()
{
    ensureLoaded();
    if (!m_entries)
        return {};
    return QList<MediaCatalogEntry>(m_entries->begin(), m_entries->end());
}

// Replaces the whole record without merging, or adds it when the hash is new. Times are stored as
// given; updatedAtMs is not advanced here.
void MediaCatalogRepository::updateEntry(const MediaCatalogEntry &entry)
{
    change([&] {
        MediaCatalogEntry record = entry;
        record.contentSha256 = entry.contentSha256.trimmed().toLower();
        const qsizetype i = indexOf(record.contentSha256);
        if (i >= 0)
            (*m_entries)[size_t(i)] = record;
        else
            m_entries->push_back(record);
        save();
    });
}

// The callback gets the current record, or none, and decides the outcome by what it leaves: a
// filled value is stored or added, an emptied one deletes the record. It runs under the lock, and
// if it throws, the records are as before.
std::optional<MediaCatalogEntry> MediaCatalogRepository::editEntry(const QString &hash, const EntryEdit &edit)
{
    return change([&]() -> std::optional<MediaCatalogEntry> {
        const QString key = hash.trimmed().toLower();
        const qsizetype i = indexOf(key);
        std::optional<MediaCatalogEntry> record;
        if (i >= 0)
            record = (*m_entries)[size_t(i)];
        const std::optional<Json> before = record ? std::optional<Json>(record->toJson()) : std::nullopt;
        edit(record);
        // The hash is set back, so an edit cannot move a record onto another image's key.
        if (record)
            record->contentSha256 = key;
        // Equal JSON means nothing to write. This also catches none before and none after, so the
        // erase below is reached only with a valid index.
        if ((record ? std::optional<Json>(record->toJson()) : std::nullopt) == before)
            return record;
        if (record && i >= 0)
            (*m_entries)[size_t(i)] = *record;
        else if (record)
            m_entries->push_back(*record);
        else
            m_entries->erase(m_entries->begin() + i);
        save();
        return record;
    });
}

int MediaCatalogRepository::backfillFromStore()
{
    ensureLoaded();
    // A read-only catalog answers 0 here, whereas change would throw.
    if (m_readOnly || !m_entries)
        return 0;
    const QList<LayoutImageStoreEntry> stored = m_images.listEntries();
    return change([&] { return backfillLoaded(stored); });
}

// Records are appended while looping, so a second item with the same hash finds the first one and
// is not added twice.
int MediaCatalogRepository::backfillLoaded(const QList<LayoutImageStoreEntry> &stored)
{
    int added = 0;
    for (const LayoutImageStoreEntry &item : stored) {
        const std::optional<QString> hash = localLayoutImageSha256(item.key);
        if (!hash || indexOf(*hash) >= 0)
            continue;
        // The last dot splits the name: "ab.c.png" gives the title "ab.c" and the extension
        // ".png". Without a dot the whole name is the title and the type is looked up for ".bin";
        // ".png" alone leaves an empty title, which becomes "Image".
        const qsizetype dot = item.fileName.lastIndexOf(QLatin1Char('.'));
        MediaCatalogEntry record;
        record.contentSha256 = *hash;
        record.title = dot < 0 ? item.fileName : item.fileName.left(dot);
        if (record.title.isEmpty())
            record.title = QStringLiteral("Image");
        record.mediaType = mediaTypeFromExtension(dot < 0 ? QStringLiteral(".bin") : item.fileName.mid(dot));
        record.provenance = MediaProvenance::unknown;
        record.sourceLabel = item.fileName;
        // The store's own time is used, so old images do not appear as newly added.
        record.createdAtMs = record.updatedAtMs = item.fetchedAtMs;
        record.localRef = item.key;
        record.byteSize = item.byteSize;
        m_entries->push_back(record);
        ++added;
    }
    if (added > 0)
        save();
    return added;
}

int MediaCatalogRepository::rebuildFromStore()
{
    // Clearing comes first also because it lifts the read-only state, in which the backfill would
    // add nothing. Tags, categories and edited titles are lost; the new records hold only what the
    // store knows.
    clearAll();
    return backfillFromStore();
}

// Does not go through change, which refuses a read-only catalog: this is the way out of that
// state. The file is not read, so records another window added go too.
void MediaCatalogRepository::clearAll()
{
    const FileChangeLock lock(folder() + QStringLiteral("/catalog.json"));
    if (!lock.held())
        throw MediaCatalogError(QStringLiteral("The media catalog could not be saved: %1. Nothing was changed.").arg(lock.reason()));
    std::optional<std::vector<MediaCatalogEntry>> entries = std::move(m_entries);
    const std::optional<QString> loadError = m_loadError;
    const bool readOnly = m_readOnly;
    // An empty list, not an absent one: save reads through m_entries, and it throws while
    // m_readOnly is set, so both must be changed before the call.
    m_entries.emplace();
    m_loadError.reset();
    m_readOnly = false;
    try {
        save();
    } catch (...) {
        // The file was not replaced, so the earlier state returns in full, including the load
        // error and the read-only mark that protects an unreadable file.
        m_entries = std::move(entries);
        m_loadError = loadError;
        m_readOnly = readOnly;
        throw;
    }
}

} // namespace kelzo::layout
