#pragma once

// One descriptive record per local layout image (title, tags, categories,
// media type, origin, times, size), keyed by the hash of its bytes, in
// "kv2_media_catalog/catalog.json" of the support folder. A file that cannot
// be loaded is copied once a run to "catalog.json.bak" and leaves the catalog
// read-only until it is cleared or rebuilt. Every operation runs to its end
// without waiting, so none interleaves with another; each change reads the
// file again under a lock, so that two windows on one profile keep what the
// other added, and one that cannot be written changes nothing.
#include "core/common/json.h"
#include "platform/file_replace.h"
#include "platform/kelzo_exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kelzo::layout {

class LayoutImageStore;
struct LayoutImageStoreEntry;

enum class MediaProvenance { picked, preloaded, portableImport, mcpImport, onlineCache, unknown };
enum class MediaResidency { local, remoteUrl, cloud };
enum class MediaSyncState { localOnly, pendingUpload, synced, remoteOnly };

QString mediaProvenanceName(MediaProvenance value);
MediaProvenance parseMediaProvenance(const Json &value);
MediaResidency parseMediaResidency(const Json &value);
MediaSyncState parseMediaSyncState(const Json &value);

// A refused change of the catalog; the message tells why.
class MediaCatalogError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

struct MediaCatalogEntry {
    QString contentSha256;
    QString title = QStringLiteral("Image");
    QStringList tags;
    QStringList categories;
    QString mediaType = QStringLiteral("image/png");
    QString kind = QStringLiteral("raster");
    MediaProvenance provenance = MediaProvenance::unknown;
    std::optional<QString> sourceLabel;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
    std::optional<qint64> lastUsedAtMs;
    MediaResidency residency = MediaResidency::local;
    std::optional<QString> localRef;
    std::optional<QString> remoteUrl;
    std::optional<QString> cloudAssetId;
    std::optional<QString> accountScope;
    MediaSyncState syncState = MediaSyncState::localOnly;
    Json extras = Json::object();
    qint64 byteSize = 0;

    // None when the hash is missing or blank; throws for a number field of
    // another JSON type.
    static std::optional<MediaCatalogEntry> fromJson(const Json &map);
    Json toJson() const;
    static QStringList stringList(const Json &value);
};

struct MediaUpsert {
    QString contentSha256;
    qint64 byteSize = 0;
    std::optional<QString> localRef;
    QString mediaType;
    MediaProvenance provenance = MediaProvenance::unknown;
    std::optional<QString> sourceLabel;
    QStringList tags;
    QStringList categories;
    QString title;
    Json extras = Json::object();
};

class MediaCatalogRepository
{
public:
    MediaCatalogRepository(QString supportFolder, LayoutImageStore &images);

    // Throws MediaCatalogError while read-only, and when the file cannot be written.
    MediaCatalogEntry upsert(const MediaUpsert &change);
    std::optional<MediaCatalogEntry> getBySha256(const QString &hash);
    void removeBySha256(const QString &hash);
    QList<MediaCatalogEntry> listEntries();
    void updateEntry(const MediaCatalogEntry &entry);
    // One change to the record of a hash as the file holds it now, made
    // under the lock with no other change in between: `edit` is given that
    // record (none when there is none) and changes it, resets it to remove
    // it, or leaves it; the file is written only when it changed. Answers
    // the record as stored after.
    using EntryEdit = std::function<void(std::optional<MediaCatalogEntry> &record)>;
    std::optional<MediaCatalogEntry> editEntry(const QString &hash, const EntryEdit &edit);
    // Records for stored local images that have none; the number added.
    int backfillFromStore();
    int rebuildFromStore();
    void clearAll();

    bool isReadOnly() const { return m_readOnly; }
    std::optional<QString> loadError() const { return m_loadError; }
    QString folder();

private:
    void ensureLoaded();
    void guardChange();
    // Runs a change under the lock that other windows on this profile take
    // too, on the records as the file holds them now; a change that fails
    // leaves the records as they were.
    template <typename Change>
    auto change(Change &&apply) -> decltype(apply());
    MediaCatalogEntry upsertLoaded(const MediaUpsert &change);
    int backfillLoaded(const QList<LayoutImageStoreEntry> &stored);
    void save();
    void backupCatalogFile();
    qsizetype indexOf(const QString &hash) const;

    QString m_supportFolder;
    LayoutImageStore &m_images;
    QString m_folder;
    std::optional<std::vector<MediaCatalogEntry>> m_entries; // catalog order
    std::optional<QString> m_loadError;
    bool m_readOnly = false;
    bool m_backedUp = false;
    std::optional<FileVersion> m_fileStamp; // of the file last read or written
};

} // namespace kelzo::layout
