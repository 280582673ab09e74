#pragma once

// Portable layouts: a layout object that carries its local images inside it,
// under "imageAssets" (hash -> content type, base64 bytes and catalog
// details), so that it can move to another device or another instance with
// its pictures. Packing reads the image store and the media catalog;
// unpacking checks each asset on its own and stores the good ones.
#include "core/common/json.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/model/layout_model.h"

#include <QStringList>
#include <optional>

namespace kelzo::layout {

inline constexpr qint64 kImageBundleSoftLimitBytes = 15728640;

// The stores a bundle is packed from and unpacked into.
struct LayoutMediaStores {
    LayoutImageStore &images;
    MediaCatalogRepository &catalog;
};

// What the images a bundle names were before it was stored: the files of
// each hash in the image store's folder and its catalog record, judged from
// the files and records themselves; and what the operation then stored of
// them, so that one that fails or is cancelled takes back exactly that.
struct ImagesBefore {
    struct Image {
        QString hash;
        QStringList fileNames;
        std::optional<MediaCatalogEntry> record;
        bool recordKnown = true; // false while the catalog could not be read
        // Stored by the operation: the files it made, each as it wrote it,
        // and the record as it stored it (none when it stored none).
        QList<LayoutImageFile> madeFiles;
        std::optional<MediaCatalogEntry> storedRecord;
    };
    QList<Image> images;

    bool holds(const QString &hash) const;
    Image *find(const QString &hash);
    // A hash noted already keeps what it was first, and takes what the
    // later note says the operation stored of it.
    void add(const ImagesBefore &later);
};

ImagesBefore noteImagesBefore(LayoutMediaStores stores, const QStringList &hashes);
// Takes back what the operation stored, where it still stands as stored:
// files it made go, a record it added goes, and a record it changed gets
// back the fields it changed. What another writer changed since stays (a
// record another writer changed keeps its image's files), and the log says
// what was left. Answers what a store or the catalog refused to put back,
// one line per image and part with why ("image 3f2a…: its catalog record
// (the disk is full)"); a record that stays keeps its image's files. The
// caller tells the user: what it did is then not rolled back.
[[nodiscard]] QStringList restoreImagesBefore(LayoutMediaStores stores, const ImagesBefore &before);

struct LayoutImagePackResult {
    Json layout;
    int assetCount = 0;
    qint64 encodedBytesEstimate = 0;
    QStringList missingSha256;
    bool exceedsSoftWarn = false;
};

struct LayoutImageUnpackResult {
    Json layout = Json::object();
    int importedCount = 0;
    QStringList rejected;
    QStringList warnings;
    QStringList newlyStored; // hashes that had no file before
    ImagesBefore before;     // every hash the bundle named
};

struct SyncImageAssetsPackResult {
    Json imageAssets = Json::object();
    qint64 encodedBytesEstimate = 0;
    bool omittedTooLarge = false;
};

struct PortableLayoutImport {
    LayoutModel layout;
    LayoutImageUnpackResult unpack;
};

LayoutImagePackResult packLayoutWithImageAssets(LayoutMediaStores stores, const LayoutModel &layout);
// The bundle of every local image the texts name; left out whole when it
// reaches the soft limit.
SyncImageAssetsPackResult packImageAssetsForLayoutData(LayoutMediaStores stores, const QStringList &layoutTexts);
qint64 estimateImageAssetsEncodedBytes(const Json &bundle);
// Without the keys that travel beside a layout.
Json stripImageAssets(const Json &map);
LayoutImageUnpackResult unpackLayoutImageAssets(LayoutMediaStores stores, const Json &map, MediaProvenance provenance);
LayoutImageUnpackResult storeImageAssetsBag(LayoutMediaStores stores, const Json &bundle, MediaProvenance provenance);
// Reads a portable layout file's text: nothing is stored unless its layout
// reads (strictly, else leniently). Saves nothing.
PortableLayoutImport importPortableLayoutFromJsonString(LayoutMediaStores stores, const QString &text);

struct WholeImageBagResult {
    bool stored = true;
    QStringList newlyStored; // set when stored
    ImagesBefore before;     // what to put back should the operation fail later
    QString error;           // set when not: how many could not be stored and why
    QStringList notPutBack;  // set when not: what was left as stored (restoreImagesBefore)
};
// Stores every image of a received bundle, or none of those it brought: when
// one cannot be stored, the images are put back as they were before.
WholeImageBagResult storeWholeImageAssetsBag(LayoutMediaStores stores, const Json &bundle, MediaProvenance provenance);

} // namespace kelzo::layout
