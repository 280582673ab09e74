#pragma once

// The images a layout names, in a document or in stored layout text, and what
// is built on them: prefetching and evicting cached online images, the use of
// each local image by the layout devices, recording a stored image in the
// media catalog and deleting a local image.
#include "core/data/device_item.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/model/layout_model.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class LayoutImageStore;

// Every occurrence, trimmed, in page and stacking order.
QStringList onlineImageUrlsFromLayout(const LayoutModel &layout);
QStringList localImageRefsFromLayout(const LayoutModel &layout);
// Image objects at any depth of the text; text that is not JSON names none.
QStringList onlineImageUrlsFromLayoutData(const QString &text);
QStringList localImageRefsFromLayoutData(const QString &text);

// Downloads the layout's cacheable online images, at most four at a time;
// failures are ignored.
QCoro::Task<> prefetchLayoutOnlineImages(LayoutImageStore &store, QStringList urls);
void prefetchLayoutOnlineImages(LayoutImageStore &store, const LayoutModel &layout);
void evictLayoutImageCacheForLayoutData(LayoutImageStore &store, const QString &text);

struct MediaUsageHit {
    qint64 deviceId = -1;
    QString deviceName;
    qint64 refCount = 0;
};

struct MediaAssetUsage {
    QList<MediaUsageHit> hits;
    bool inStore = false;
    qint64 totalRefCount() const;
};

struct MediaUsageIndex {
    QStringList order; // hashes used first, then the ones only stored
    QHash<QString, MediaAssetUsage> usage;
};

MediaUsageIndex buildLocalMediaUsageIndex(const QList<DeviceItem> &devices, LayoutImageStore &store,
                                          std::optional<qint64> openDeviceId, const LayoutModel *openLayout);

// Catalog errors give none.
std::optional<MediaCatalogEntry> catalogAfterPutLocalBytes(MediaCatalogRepository &catalog, const QString &localRef,
                                                           qint64 byteSize, const QString &mediaType,
                                                           MediaProvenance provenance,
                                                           std::optional<QString> sourceLabel);
// False for a blank hash. The record goes before the picture: a catalog that
// refuses throws with both kept; a picture that cannot be deleted throws
// saying that only the record went.
bool deleteLocalMediaAsset(LayoutImageStore &store, MediaCatalogRepository &catalog, const QString &hash);

} // namespace kelzo::layout
