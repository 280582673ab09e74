#pragma once

// Portable layouts: a layout object that carries its local images inside it,
// under "imageAssets" (hash -> content type, base64 bytes and catalog
// details), so that it can move to another device or another instance with
// its pictures. Packing reads the image store and the media catalog;
// unpacking checks each asset on its own and stores the good ones.
#include "core/common/json.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/model/layout_model.h"

#include <QStringList>

namespace kelzo::layout {

class LayoutImageStore;

inline constexpr qint64 kImageBundleSoftLimitBytes = 15728640;

// The stores a bundle is packed from and unpacked into.
struct LayoutMediaStores {
    LayoutImageStore &images;
    MediaCatalogRepository &catalog;
};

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
    QStringList newlyStored;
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

// Removes images a failed operation added (store and catalog); a catalog
// that refuses keeps its records.
void removeNewlyStoredImages(LayoutMediaStores stores, const QStringList &hashes);

struct WholeImageBagResult {
    bool stored = true;
    QStringList newlyStored; // set when stored
    QString error;           // set when not: how many could not be stored and why
};
// Stores every image of a received bundle, or none of those it brought: when
// one cannot be stored, the ones this call added are removed again.
WholeImageBagResult storeWholeImageAssetsBag(LayoutMediaStores stores, const Json &bundle, MediaProvenance provenance);

} // namespace kelzo::layout
