/*
 * Packs a layout's local images into a bundle keyed by SHA-256 hash, and stores such a bundle back
 * into the image store and the media catalog. Packing collects the distinct hashes, reads the
 * bytes and adds the catalog details found. Unpacking checks each asset by itself and files it
 * only when its bytes hash to its key. Undo rests on ImagesBefore: the state of a hash must be
 * noted before its bytes are stored, what was stored is added to that note, and
 * restoreImagesBefore later compares the note with the present state, so that work of other
 * writers stays.
 */
#include "core/layout/portable/portable_layout.h"

#include "core/common/error_text.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_usage.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/storage/layout_serializer.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace kelzo::layout {

namespace {

// stripImageAssets drops these from the top level of a layout, so a layout field of the same name
// would be lost on import.
constexpr std::array<const char *, 7> kTransportKeys{"imageAssets", "imageAssetsMeta", "localMedia", "hasLayout",
                                                     "bootstrap", "response_format", "include_image_assets"};

// A string comes back without its JSON quotes, null as an empty text, and anything else as its
// JSON text, so the number 5 reads as "5".
QString portableAssetText(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_null())
        return QString();
    return toJsonText(value);
}

// An unreadable catalog counts as no record: the image is still packed, only without its title,
// tags and other details.
std::optional<MediaCatalogEntry> portableCatalogEntry(MediaCatalogRepository &catalog, const QString &hash)
{
    try {
        return catalog.getBySha256(hash);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[layout] media catalog not readable:" << e.what();
        return std::nullopt;
    }
}

Json portableAssetObject(const QByteArray &bytes, const std::optional<MediaCatalogEntry> &entry)
{
    QString contentType = entry ? entry->mediaType.trimmed() : QString();
    // A missing or generic type says nothing about the picture, so the type is then judged from
    // the bytes themselves.
    if (contentType.isEmpty() || contentType == QLatin1String("application/octet-stream"))
        contentType = mediaTypeFromMagicBytes(bytes);
    Json asset = Json::object();
    asset["contentType"] = contentType;
    asset["encoding"] = "base64";
    asset["data"] = QString::fromLatin1(bytes.toBase64());
    // Empty lists and unset details are left out; portableTextList reads an absent list as an
    // empty one on the other side.
    if (entry) {
        asset["title"] = entry->title;
        if (!entry->tags.isEmpty())
            asset["tags"] = entry->tags;
        if (!entry->categories.isEmpty())
            asset["categories"] = entry->categories;
        if (entry->sourceLabel)
            asset["sourceLabel"] = *entry->sourceLabel;
        if (entry->extras.is_object() && !entry->extras.empty())
            asset["extras"] = entry->extras;
    }
    return asset;
}

// The hashes of the distinct local references, in first-seen order.
QStringList distinctImageHashes(const QStringList &refs)
{
    QStringList hashes;
    QSet<QString> seen;
    for (const QString &ref : refs) {
        const QString trimmed = ref.trimmed();
        if (seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        // References that aren't local images yield no hash and drop out here.
        if (const auto hash = localLayoutImageSha256(trimmed))
            hashes.append(*hash);
    }
    return hashes;
}

// The exact number of bytes a padded or unpadded base64 text decodes to.
qint64 decodedBase64Length(const QString &data)
{
    qint64 length = data.size();
    qint64 padding = 0;
    while (padding < 2 && length > 0 && data[length - 1] == QLatin1Char('=')) {
        --length;
        ++padding;
    }
    // Each four characters carry three bytes: "QUI=" has three characters left without its
    // padding, and 3 * 3 / 4 gives 2 bytes. The rounding down covers the unpadded form too.
    return length * 3 / 4;
}

QStringList portableTextList(const Json &asset, const char *key)
{
    QStringList list;
    const auto it = asset.find(key);
    if (it == asset.end() || !it->is_array())
        return list;
    for (const Json &element : *it)
        list.append(portableAssetText(element));
    return list;
}

// The lenient reading runs only after the strict one has thrown, and gets `issues` to report into
// when the caller passes it.
LayoutModel readPortableLayout(const Json &map, LayoutIssues *issues = nullptr)
{
    try {
        return LayoutSerializer::deserialize(map);
    } catch (const std::exception &) {
        return deserializeStrictThenLenient(map, issues);
    }
}

// Takes back from the record as stored now what the operation stored into
// it: a record it added goes while it stands as stored; of a record it
// changed, each field it changed gets its old value back while it still
// holds the value stored. A field another writer changed since stays, and
// is named in `left`. False when the record stays because another writer
// changed it.
bool takeBackStoredRecord(const ImagesBefore::Image &image, std::optional<MediaCatalogEntry> &record, QStringList &left)
{
    // Needs both a present record and image.storedRecord; the caller checks the two before it
    // calls. Records are compared as JSON so that one loop covers their fields by name.
    const Json now = record->toJson();
    const Json stored = image.storedRecord->toJson();
    if (!image.record) {
        if (now != stored) {
            left.append(QStringLiteral("its catalog record"));
            return false;
        }
        record.reset();
        return true;
    }
    const Json was = image.record->toJson();
    // Starting from the present record, not the old one, keeps fields that neither earlier version
    // had.
    Json result = now;
    bool othersStand = false;
    const auto valueOf = [](const Json &map, const std::string &key) {
        const auto it = map.find(key);
        return it == map.end() ? std::optional<Json>() : std::optional<Json>(*it);
    };
    // The keys of both versions are needed: a field the operation added exists only in `stored`,
    // and one it removed only in `was`.
    QStringList keys;
    for (const Json *map : {&was, &stored})
        for (auto it = map->begin(); it != map->end(); ++it)
            if (!keys.contains(QString::fromStdString(it.key())))
                keys.append(QString::fromStdString(it.key()));
    for (const QString &name : std::as_const(keys)) {
        const std::string key = name.toStdString();
        const std::optional<Json> before = valueOf(was, key);
        const std::optional<Json> written = valueOf(stored, key);
        // The operation didn't change this field, so whatever it holds now stays and doesn't count
        // as another writer's claim.
        if (before == written)
            continue;
        // Example: a field went from "A" to "B" by this operation. If it still holds "B" it
        // returns to "A"; if it now holds "C" it stays "C" and its name goes into `left`.
        if (valueOf(now, key) != written) {
            othersStand = true;
            left.append(name);
            continue;
        }
        // A field with no earlier value is erased, not set to null, so that the record gets back
        // its old shape.
        if (before)
            result[key] = *before;
        else
            result.erase(key);
    }
    if (std::optional<MediaCatalogEntry> back = MediaCatalogEntry::fromJson(result))
        record = std::move(back);
    return !othersStand;
}

} // namespace

qint64 estimateImageAssetsEncodedBytes(const Json &bundle)
{
    qint64 total = 0;
    if (!bundle.is_object())
        return total;
    for (const auto &[key, value] : bundle.items()) {
        // Counts the key, a flat 64 for the wrapping and the base64 text: a 64-character hash with
        // 1000 characters of data adds 1128. Titles, tags and other details aren't counted, so
        // this is an estimate and not the exact size.
        total += qint64(QString::fromStdString(key).size()) + 64;
        if (value.is_object())
            if (const auto data = value.find("data"); data != value.end() && data->is_string())
                total += data->get<QString>().size();
    }
    return total;
}

LayoutImagePackResult packLayoutWithImageAssets(LayoutMediaStores stores, const LayoutModel &layout)
{
    LayoutImagePackResult result;
    result.layout = layout.toJson();
    Json bundle = Json::object();
    const QStringList hashes = distinctImageHashes(localImageRefsFromLayout(layout));
    for (const QString &hash : hashes) {
        const std::optional<MediaCatalogEntry> entry = portableCatalogEntry(stores.catalog, hash);
        const std::optional<QByteArray> bytes = stores.images.getLocalBytes(QLatin1String(kLocalImageRefPrefix) + hash);
        if (bytes && !bytes->isEmpty())
            bundle[hash.toStdString()] = portableAssetObject(*bytes, entry);
        else
            result.missingSha256.append(hash);
    }
    result.assetCount = int(bundle.size());
    result.encodedBytesEstimate = estimateImageAssetsEncodedBytes(bundle);
    // Only a flag: the bundle goes into the layout whatever its size, whereas
    // packImageAssetsForLayoutData leaves out a bundle this large.
    result.exceedsSoftWarn = result.encodedBytesEstimate >= kImageBundleSoftLimitBytes;
    if (!bundle.empty())
        result.layout["imageAssets"] = std::move(bundle);
    return result;
}

SyncImageAssetsPackResult packImageAssetsForLayoutData(LayoutMediaStores stores, const QStringList &layoutTexts)
{
    // The references of all texts are pooled first, so a picture used by several layouts travels
    // once.
    QStringList refs;
    for (const QString &text : layoutTexts)
        refs += localImageRefsFromLayoutData(text);
    Json bundle = Json::object();
    const QStringList hashes = distinctImageHashes(refs);
    for (const QString &hash : hashes) {
        const std::optional<QByteArray> bytes = stores.images.getLocalBytes(QLatin1String(kLocalImageRefPrefix) + hash);
        // An image with no bytes is left out without a report; the result has no list of missing
        // hashes.
        if (bytes && !bytes->isEmpty())
            bundle[hash.toStdString()] = portableAssetObject(*bytes, portableCatalogEntry(stores.catalog, hash));
    }
    SyncImageAssetsPackResult result;
    result.encodedBytesEstimate = estimateImageAssetsEncodedBytes(bundle);
    // The limit itself is already too large: an estimate of 15728640 leaves the bundle out. The
    // estimate stays in the result either way, so the caller can tell how large it would have
    // been.
    if (result.encodedBytesEstimate < kImageBundleSoftLimitBytes)
        result.imageAssets = std::move(bundle);
    else
        result.omittedTooLarge = true;
    return result;
}

Json stripImageAssets(const Json &map)
{
    // Works on a copy, so the caller's map keeps its imageAssets; a value that isn't an object
    // comes back unchanged.
    Json copy = map;
    if (copy.is_object())
        for (const char *key : kTransportKeys)
            copy.erase(key);
    return copy;
}

// A bad asset is rejected and the loop goes on, so a bundle can be stored in part;
// storeWholeImageAssetsBag builds the all-or-nothing form on top of this. The `before` of the
// result holds what is needed to undo the part that was stored.
LayoutImageUnpackResult storeImageAssetsBag(LayoutMediaStores stores, const Json &bundle, MediaProvenance provenance)
{
    LayoutImageUnpackResult result;
    if (!bundle.is_object())
        return result;
    for (const auto &[key, asset] : bundle.items()) {
        const QString rawKey = QString::fromStdString(key);
        // Keys are compared in lower case and without outer spaces, so two spellings of one hash
        // lead to the same image.
        const QString hash = rawKey.trimmed().toLower();
        const auto reject = [&](const QString &warning = QString()) {
            result.rejected.append(hash);
            if (!warning.isEmpty())
                result.warnings.append(warning);
        };
        // Only the length is checked here; a key of 64 other characters fails later, when it is
        // compared with the hash of the bytes. The key is reported as it was received.
        if (hash.size() != 64) {
            result.rejected.append(rawKey);
            continue;
        }
        if (!asset.is_object()) {
            reject();
            continue;
        }
        const auto encoding = asset.find("encoding");
        // An asset that names no encoding is taken as base64.
        if (encoding != asset.end() && portableAssetText(*encoding) != QLatin1String("base64")) {
            reject(QStringLiteral("Unsupported encoding for ") + hash);
            continue;
        }
        const auto dataIt = asset.find("data");
        const QString data = dataIt == asset.end() ? QString() : portableAssetText(*dataIt);
        if (data.isEmpty()) {
            reject();
            continue;
        }
        // The size the text decodes to, known before decoding, so that every
        // image the store takes also travels.
        if (decodedBase64Length(data) > kMaxLayoutImageBytes) {
            reject(QStringLiteral("Asset over size limit"));
            continue;
        }
        // Without the abort option the decoder would skip characters that aren't base64, and a
        // damaged text would show up only as a hash mismatch.
        const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::Base64Encoding
                                                                                  | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            reject(QStringLiteral("Invalid base64 for asset"));
            continue;
        }
        const QByteArray &bytes = decoded.decoded;
        if (bytes.isEmpty() || bytes.size() > kMaxLayoutImageBytes) {
            reject(QStringLiteral("Asset over size limit or empty"));
            continue;
        }
        // The hash is the name under which layouts find the picture, so bytes that don't match it
        // would show up as a different image.
        if (sha256Hex(bytes) != hash) {
            reject(QStringLiteral("Hash mismatch for asset"));
            continue;
        }
        const QString reference = QLatin1String(kLocalImageRefPrefix) + hash;
        const auto typeIt = asset.find("contentType");
        const QString contentType = typeIt == asset.end() ? QStringLiteral("image/png") : portableAssetText(*typeIt);
        QString extension = layoutImageExtensionFrom(contentType, QString());
        // A type that leads to no known image extension is filed as .png; the catalog still gets
        // the content type as it was sent.
        if (extension == QLatin1String(".bin"))
            extension = QStringLiteral(".png");
        std::optional<QString> stored;
        ImagesBefore::Image *noted = nullptr;
        try {
            // The note has to come before putLocalBytes, or the new file would look as if it had
            // been there all along. A hash met twice in one bundle keeps its first note.
            if (!result.before.holds(hash))
                result.before.add(noteImagesBefore(stores, {hash}));
            // Looked up only after the add, because appending can move the list's elements. The
            // pointer is used until the end of this asset, so nothing may be added to the list in
            // between.
            noted = result.before.find(hash);
            stored = stores.images.putLocalBytes(bytes, extension);
            // Kept from the first store that made files, so that a second asset with the same hash
            // can't replace the list the undo works from.
            if (stored && noted->madeFiles.isEmpty())
                noted->madeFiles = stores.images.localFilesMadeSince(hash, noted->fileNames);
        } catch (const std::exception &e) {
            reject(QStringLiteral("Could not store asset %1: %2").arg(hash, errorText(e)));
            continue;
        }
        if (!stored) {
            reject();
            continue;
        }
        // A catalog failure is only a warning: the picture is stored and counts as imported. Its
        // storedRecord then stays unset, which tells restoreImagesBefore that there is no record
        // of this operation's to take back.
        try {
            MediaUpsert change;
            change.contentSha256 = hash;
            change.byteSize = bytes.size();
            change.localRef = *stored;
            change.mediaType = contentType;
            change.provenance = provenance;
            if (const auto title = asset.find("title"); title != asset.end())
                change.title = portableAssetText(*title);
            change.tags = portableTextList(asset, "tags");
            change.categories = portableTextList(asset, "categories");
            if (const auto label = asset.find("sourceLabel"); label != asset.end())
                change.sourceLabel = portableAssetText(*label);
            if (const auto extras = asset.find("extras"); extras != asset.end() && extras->is_object())
                change.extras = *extras;
            // Keeps the record as the catalog returned it; the undo compares the present record
            // with this one, field by field.
            noted->storedRecord = stores.catalog.upsert(change);
        } catch (const std::exception &e) {
            result.warnings.append(QStringLiteral("Catalog upsert skipped for %1: %2").arg(hash, errorText(e)));
        }
        ++result.importedCount;
        // Only a hash that had no file in its first note counts as new; storing a picture that was
        // already there raises importedCount alone.
        for (const ImagesBefore::Image &image : result.before.images)
            if (image.hash == hash && image.fileNames.isEmpty() && !result.newlyStored.contains(hash))
                result.newlyStored.append(hash);
    }
    return result;
}

// A bundle that isn't an object names no images and counts as stored. The notes are returned on
// success as well, so that the caller can still undo the images when a later step fails.
WholeImageBagResult storeWholeImageAssetsBag(LayoutMediaStores stores, const Json &bundle, MediaProvenance provenance)
{
    WholeImageBagResult whole;
    // What was there before decides what a failure puts back, also when the
    // store stops half-way.
    QStringList hashes;
    if (bundle.is_object()) {
        for (const auto &[key, value] : bundle.items()) {
            // Normalised the same way as in storeImageAssetsBag, so that the two sets of notes
            // meet under the same hash when they are merged.
            const QString hash = QString::fromStdString(key).trimmed().toLower();
            if (hash.size() == 64 && !hashes.contains(hash))
                hashes.append(hash);
        }
    }
    whole.before = noteImagesBefore(stores, hashes);
    LayoutImageUnpackResult images;
    try {
        images = storeImageAssetsBag(stores, bundle, provenance);
    } catch (const std::exception &e) {
        images = {};
        // An empty entry stands for the failure as a whole, so that the check on `rejected` below
        // sees that the bundle wasn't stored.
        images.rejected.append(QString());
        images.warnings.append(errorText(e));
    }
    // Brings in the files made and the records stored; the notes taken above know only the state
    // before. Without this merge the restore would find nothing of this operation's to remove.
    whole.before.add(images.before);
    // Warnings alone don't fail the bundle: an image whose catalog record was skipped still counts
    // as stored.
    if (images.rejected.isEmpty()) {
        whole.newlyStored = images.newlyStored;
        return whole;
    }
    // Runs before the message is built, because the wording depends on it: "nothing was applied"
    // is said only when no store refused to put something back.
    const QStringList notPutBack = restoreImagesBefore(stores, whole.before);
    whole.stored = false;
    const QString reasons =
        images.warnings.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(images.warnings.join(QStringLiteral("; ")));
    whole.error = notPutBack.isEmpty()
                      ? QStringLiteral("%1 of %2 layout images could not be stored%3; nothing was applied. "
                                       "Send again, or send without layout images.")
                            .arg(images.rejected.size())
                            .arg(bundle.is_object() ? bundle.size() : 0)
                            .arg(reasons)
                      : QStringLiteral("%1 of %2 layout images could not be stored%3; no device was changed. "
                                       "Send again, or send without layout images.")
                            .arg(images.rejected.size())
                            .arg(bundle.is_object() ? bundle.size() : 0)
                            .arg(reasons);
    whole.notPutBack = notPutBack;
    return whole;
}

LayoutImageUnpackResult unpackLayoutImageAssets(LayoutMediaStores stores, const Json &map, MediaProvenance provenance)
{
    Json layout = map;
    Json assets;
    if (layout.is_object()) {
        // The assets are copied out first, since stripImageAssets removes them from the layout in
        // the next step.
        if (const auto it = layout.find("imageAssets"); it != layout.end())
            assets = *it;
        layout = stripImageAssets(layout);
    }
    LayoutImageUnpackResult result;
    if (assets.is_object()) {
        result = storeImageAssetsBag(stores, assets, provenance);
    } else if (!assets.is_null()) {
        result.warnings.append(QStringLiteral("imageAssets was not an object and was ignored"));
    }
    result.layout = std::move(layout);
    return result;
}

PortableLayoutImport importPortableLayoutFromJsonString(LayoutMediaStores stores, const QString &text)
{
    Json decoded;
    try {
        decoded = parseJson(text.toUtf8());
    } catch (const std::exception &e) {
        throw LayoutFormatError(QStringLiteral("Layout JSON is not valid: ") + errorText(e));
    }
    if (!decoded.is_object())
        throw LayoutFormatError(QStringLiteral("Layout JSON is not an object"));
    // Read only for its exception: a layout that can't be read must fail here, before the next
    // line stores any image. The model itself is dropped.
    readPortableLayout(stripImageAssets(decoded));
    // Images that are rejected don't stop the import; they are listed in the returned `unpack`,
    // and the layout keeps its references to them.
    LayoutImageUnpackResult unpack = unpackLayoutImageAssets(stores, decoded, MediaProvenance::portableImport);
    LayoutModel layout = readPortableLayout(unpack.layout);
    return PortableLayoutImport{std::move(layout), std::move(unpack)};
}

bool ImagesBefore::holds(const QString &hash) const
{
    return std::any_of(images.begin(), images.end(), [&](const Image &image) { return image.hash == hash; });
}

// Null when the hash isn't noted. The pointer leads into `images` and is good only until that list
// changes.
ImagesBefore::Image *ImagesBefore::find(const QString &hash)
{
    const auto it = std::find_if(images.begin(), images.end(), [&](const Image &image) { return image.hash == hash; });
    return it == images.end() ? nullptr : &*it;
}

void ImagesBefore::add(const ImagesBefore &later)
{
    for (const Image &image : later.images) {
        Image *noted = find(image.hash);
        if (!noted) {
            images.append(image);
            continue;
        }
        // The two parts merge differently: the first list of made files stays, while the latest
        // stored record wins, because the record in the catalog now has to be compared with what
        // was written last.
        if (noted->madeFiles.isEmpty())
            noted->madeFiles = image.madeFiles;
        if (image.storedRecord)
            noted->storedRecord = image.storedRecord;
    }
}

ImagesBefore noteImagesBefore(LayoutMediaStores stores, const QStringList &hashes)
{
    ImagesBefore before;
    for (const QString &raw : hashes) {
        ImagesBefore::Image image;
        image.hash = raw.trimmed().toLower();
        // Skipping a repeated hash keeps one note per image, which find and the restore rely on.
        if (image.hash.isEmpty() || before.holds(image.hash))
            continue;
        image.fileNames = stores.images.localFileNames(image.hash);
        try {
            image.record = stores.catalog.getBySha256(image.hash);
            // The record of a read-only catalog counts as unknown, so restoreImagesBefore leaves
            // the record alone.
            image.recordKnown = !stores.catalog.isReadOnly();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[layout] media catalog not readable:" << e.what();
            image.recordKnown = false;
        }
        before.images.append(std::move(image));
    }
    return before;
}

namespace {

// An image as the user knows it: the title of the record they had (or the
// one stored), and the start of its hash.
QString imageName(const ImagesBefore::Image &image)
{
    const QString hash = image.hash.left(12) + QStringLiteral("\u2026");
    // Prefers the earlier record, so that the user reads the title they had and not one the bundle
    // brought in.
    const std::optional<MediaCatalogEntry> &record = image.record ? image.record : image.storedRecord;
    return record ? QStringLiteral("image \u201c%1\u201d (%2)").arg(record->title, hash) : QStringLiteral("image %1").arg(hash);
}

} // namespace

// Each image is handled by itself, record first and files second, because what became of the
// record decides whether the files may go. A failure is noted and the next image follows.
QStringList restoreImagesBefore(LayoutMediaStores stores, const ImagesBefore &before)
{
    QStringList notPutBack;
    for (const ImagesBefore::Image &image : before.images) {
        // What another writer changed since this operation stored it.
        QStringList left;
        bool claimed = false;
        bool recordRefused = false;
        try {
            if (image.recordKnown && image.storedRecord) {
                // The check and the change happen within one edit, on the record the catalog
                // passes in. A record that is gone by now needs no undo and leaves `claimed`
                // false, so the files made are still removed.
                stores.catalog.editEntry(image.hash, [&](std::optional<MediaCatalogEntry> &record) {
                    if (record)
                        claimed = !takeBackStoredRecord(image, record, left);
                });
            } else if (image.recordKnown) {
                // No record of this operation's: one that came since is another writer's.
                const std::optional<MediaCatalogEntry> now = stores.catalog.getBySha256(image.hash);
                // Compared as optionals, so a record that appeared, vanished or changed since the
                // note counts as claimed, while none before and none now are equal.
                claimed = (now ? std::optional<Json>(now->toJson()) : std::nullopt)
                          != (image.record ? std::optional<Json>(image.record->toJson()) : std::nullopt);
                if (claimed)
                    left.append(QStringLiteral("its catalog record"));
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << "[layout] the catalog record of image" << image.hash << "could not be put back:" << e.what();
            // The record may still stand as stored, so the files it belongs to are kept below
            // instead of leaving it without its picture.
            recordRefused = true;
            notPutBack.append(QStringLiteral("%1: its catalog record (%2)").arg(imageName(image), errorText(e)));
        }
        try {
            // The picture of a record another writer changed is theirs too
            // now; one whose record stays as stored stays with it.
            if (claimed) {
                for (const LayoutImageFile &file : image.madeFiles)
                    left.append(file.name);
            } else if (!recordRefused) {
                // Passes only the files this operation made; the names that come back were left in
                // place and go into the log.
                left += stores.images.removeLocalFilesMade(image.hash, image.madeFiles);
            } else if (!image.madeFiles.isEmpty()) {
                notPutBack.append(QStringLiteral("%1: its picture, kept with that record").arg(imageName(image)));
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << "[layout] image" << image.hash << "could not be put back:" << e.what();
            notPutBack.append(QStringLiteral("%1: its picture (%2)").arg(imageName(image), errorText(e)));
        }
        // Goes to the log alone: leaving another writer's work in place isn't a failure, so it
        // doesn't appear in the returned list.
        if (!left.isEmpty())
            qWarning().noquote() << QStringLiteral("[layout] Image %1 was changed by another writer since it was stored; "
                                                   "left as it stands: %2")
                                        .arg(image.hash, left.join(QStringLiteral(", ")));
    }
    return notPutBack;
}

} // namespace kelzo::layout
