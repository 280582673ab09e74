/*
 * Image references are gathered along two routes, the component tree of an open document and the
 * JSON of stored layout text, and both give trimmed strings with repeats kept. Online URLs from
 * those lists feed the prefetch workers and the cache eviction, while local references are reduced
 * to content hashes and counted per device. The usage index joins these counts with the contents
 * of the store, so a stored image that no layout uses still appears. Recording and deleting an
 * image use the same hash to address its catalog record and its stored bytes.
 */
#include "core/layout/images/media_usage.h"

#include "core/common/error_text.h"

#include "core/common/detach.h"
#include "core/layout/family.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/image_component.h"

#include <QPointer>
#include <algorithm>
#include <vector>
#include <memory>

namespace kelzo::layout {

namespace {

constexpr int kPrefetchWorkers = 4;

QStringList imagePathsFromLayout(const LayoutModel &layout, ImageSource wanted)
{
    QStringList found;
    const QList<ComponentPtr> components = layout.allComponents();
    for (const ComponentPtr &component : components) {
        const auto *image = dynamic_cast<const ImageComponent *>(component.get());
        if (!image || image->imageSource != wanted)
            continue;
        const QString path = image->imagePath.trimmed();
        // The declared source is not enough: the path must also pass the check for that source, or
        // the image is left out.
        const bool matches = wanted == ImageSource::online ? isOnlineLayoutImageUrl(path) : isLocalLayoutImageRef(path);
        if (matches)
            found.append(path);
    }
    return found;
}

// Text form of a JSON value that may have the wrong type. Null counts as empty and anything but a
// string as its JSON text, so a number under "type" simply fails to match "image".
QString usageTextForm(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_null())
        return QString();
    return toJsonText(value);
}

// Depth first: an image object is recorded before its members are visited, and the walk still
// descends into it, so images nested below an image are found too.
void walkJsonForImagePaths(const Json &value, bool local, QStringList &found)
{
    if (value.is_object()) {
        const auto type = value.find("type");
        if (type != value.end() && usageTextForm(*type) == QLatin1String("image")) {
            const auto pathIt = value.find("imagePath");
            const QString path = pathIt == value.end() ? QString() : usageTextForm(*pathIt);
            // A missing source is handed over as null, along with the path. The call to value()
            // needs an object, which the enclosing branch has checked.
            const ImageSource source = parseImageSource(value.value("imageSource", Json()), path);
            const QString trimmed = path.trimmed();
            if (local && source == ImageSource::local && isLocalLayoutImageRef(trimmed))
                found.append(trimmed);
            if (!local && source == ImageSource::online && isOnlineLayoutImageUrl(trimmed))
                found.append(trimmed);
        }
        for (const auto &[key, member] : value.items())
            walkJsonForImagePaths(member, local, found);
    } else if (value.is_array()) {
        for (const Json &element : value)
            walkJsonForImagePaths(element, local, found);
    }
}

QStringList imagePathsFromLayoutData(const QString &text, bool local)
{
    QStringList found;
    if (text.trimmed().isEmpty())
        return found;
    Json root;
    try {
        root = parseJson(text.toUtf8());
    } catch (const std::exception &) {
        // One damaged layout text must not stop an index build that runs over all devices.
        return found;
    }
    walkJsonForImagePaths(root, local, found);
    return found;
}

// Hashes with their counts, in first-found order.
QList<QPair<QString, qint64>> countUsageHashes(const QStringList &refs)
{
    // A list keeps the first-found order that a hash map would lose, at the price of a linear
    // search per reference. References to hashes a, b, a give (a, 2), (b, 1).
    QList<QPair<QString, qint64>> counts;
    for (const QString &ref : refs) {
        const std::optional<QString> hash = localLayoutImageSha256(ref);
        if (!hash)
            continue;
        const auto it = std::find_if(counts.begin(), counts.end(), [&](const auto &c) { return c.first == *hash; });
        if (it != counts.end())
            ++it->second;
        else
            counts.append({*hash, 1});
    }
    return counts;
}

// The parameters are taken by value so that the coroutine frame owns them across suspensions. The
// store may be destroyed during a download, hence the QPointer, tested again on each turn.
QCoro::Task<> prefetchWorker(QPointer<LayoutImageStore> store, std::shared_ptr<QStringList> urls,
                             std::shared_ptr<qsizetype> cursor)
{
    while (store && *cursor < urls->size()) {
        // The cursor moves on before the wait, so a worker that runs meanwhile takes the next URL
        // and not this one. It is a plain integer, so the workers must share one thread.
        const QString url = urls->at((*cursor)++);
        co_await store->fetchAndCache(url);
    }
}

} // namespace

QStringList onlineImageUrlsFromLayout(const LayoutModel &layout) { return imagePathsFromLayout(layout, ImageSource::online); }
QStringList localImageRefsFromLayout(const LayoutModel &layout) { return imagePathsFromLayout(layout, ImageSource::local); }
QStringList onlineImageUrlsFromLayoutData(const QString &text) { return imagePathsFromLayoutData(text, false); }
QStringList localImageRefsFromLayoutData(const QString &text) { return imagePathsFromLayoutData(text, true); }

QCoro::Task<> prefetchLayoutOnlineImages(LayoutImageStore &store, QStringList urls)
{
    auto list = std::make_shared<QStringList>();
    for (const QString &url : urls)
        if (isCacheableOnlineLayoutImageUrl(url))
            list->append(url);
    if (list->isEmpty())
        co_return;
    auto cursor = std::make_shared<qsizetype>(0);
    // Three URLs start three workers, ten start four.
    const int count = int(std::min<qsizetype>(kPrefetchWorkers, list->size()));
    std::vector<QCoro::Task<>> workers;
    // A QCoro task starts running when it is created, so this loop sets the workers going side by
    // side; awaiting them in turn below only collects them.
    for (int i = 0; i < count; ++i)
        workers.push_back(prefetchWorker(QPointer<LayoutImageStore>(&store), list, cursor));
    for (QCoro::Task<> &worker : workers)
        co_await std::move(worker);
}

void prefetchLayoutOnlineImages(LayoutImageStore &store, const LayoutModel &layout)
{
    // The URLs are read out before the call returns, so the layout need not outlive it; the store
    // is watched by the workers.
    detach(prefetchLayoutOnlineImages(store, onlineImageUrlsFromLayout(layout)),
           QStringLiteral("Fetching the layout's online images"));
}

void evictLayoutImageCacheForLayoutData(LayoutImageStore &store, const QString &text)
{
    const QStringList urls = onlineImageUrlsFromLayoutData(text);
    if (!urls.isEmpty())
        store.removeAll(urls);
}

qint64 MediaAssetUsage::totalRefCount() const
{
    qint64 total = 0;
    for (const MediaUsageHit &hit : hits)
        total += hit.refCount;
    return total;
}

MediaUsageIndex buildLocalMediaUsageIndex(const QList<DeviceItem> &devices, LayoutImageStore &store,
                                          std::optional<qint64> openDeviceId, const LayoutModel *openLayout)
{
    MediaUsageIndex index;
    // The contains test has to come before operator[], which inserts a missing entry; the other
    // way round the hash would not reach `order`.
    const auto addHits = [&index](const QStringList &refs, qint64 id, const QString &name) {
        for (const auto &[hash, count] : countUsageHashes(refs)) {
            if (!index.usage.contains(hash))
                index.order.append(hash);
            index.usage[hash].hits.append({id, name, count});
        }
    };
    bool openCounted = false;
    for (const DeviceItem &record : devices) {
        if (record.kvId.get() != kLayoutKind)
            continue;
        const qint64 id = record.id.get();
        QStringList refs;
        // The open document stands in for its device's saved text, so unsaved edits count. This
        // test comes before the one for blank text because an open device may have nothing saved
        // yet.
        if (openLayout && openDeviceId && *openDeviceId == id) {
            refs = localImageRefsFromLayout(*openLayout);
            openCounted = true;
        } else if (!record.layoutData.isSet() || record.layoutData.get().trimmed().isEmpty()) {
            continue;
        } else {
            refs = localImageRefsFromLayoutData(record.layoutData.get());
        }
        // Trimming serves only the blank test. A name with spaces around it is stored as it is,
        // and device 7 with a blank name becomes "Device 7".
        const QString display = record.displayName.isSet() ? record.displayName.get().trimmed() : QString();
        addHits(refs, id, display.isEmpty() ? QStringLiteral("Device %1").arg(id) : record.displayName.get());
    }
    // An open layout that matched no record is counted on its own, under -1 when it has no device
    // id.
    if (openLayout && !openCounted)
        addHits(localImageRefsFromLayout(*openLayout), openDeviceId.value_or(-1), QStringLiteral("Open layout"));
    // The store comes last so that hashes which are only stored follow the used ones in `order`.
    // Keys without a local hash are passed over.
    const QList<LayoutImageStoreEntry> stored = store.listEntries();
    for (const LayoutImageStoreEntry &entry : stored) {
        const std::optional<QString> hash = localLayoutImageSha256(entry.key);
        if (!hash)
            continue;
        if (!index.usage.contains(*hash))
            index.order.append(*hash);
        index.usage[*hash].inStore = true;
    }
    return index;
}

std::optional<MediaCatalogEntry> catalogAfterPutLocalBytes(MediaCatalogRepository &catalog, const QString &localRef,
                                                           qint64 byteSize, const QString &mediaType,
                                                           MediaProvenance provenance, std::optional<QString> sourceLabel)
{
    const std::optional<QString> hash = localLayoutImageSha256(localRef);
    if (!hash)
        return std::nullopt;
    try {
        MediaUpsert change;
        change.contentSha256 = *hash;
        change.byteSize = byteSize;
        change.localRef = localRef;
        change.mediaType = mediaType;
        change.provenance = provenance;
        change.sourceLabel = std::move(sourceLabel);
        return catalog.upsert(change);
    } catch (const std::exception &) {
        // None therefore means either a reference without a hash or a failed catalog change. The
        // stored bytes are not touched in either case.
        return std::nullopt;
    }
}

bool deleteLocalMediaAsset(LayoutImageStore &store, MediaCatalogRepository &catalog, const QString &hash)
{
    // Catalog and store are both addressed by this normalized form: " AB12 " becomes "ab12".
    const QString key = hash.trimmed().toLower();
    if (key.isEmpty())
        return false;
    // The record goes first: a catalog that refuses leaves the picture too.
    catalog.removeBySha256(key);
    try {
        store.remove(QLatin1String(kLocalImageRefPrefix) + key);
    } catch (const std::exception &e) {
        throw MediaCatalogError(QStringLiteral("its record was removed, but the picture stayed: ") + errorText(e));
    }
    return true;
}

} // namespace kelzo::layout
