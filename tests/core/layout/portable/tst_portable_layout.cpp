// Portable layouts: packing a layout with its local images, and storing a
// received bundle asset by asset, each checked on its own. What the image
// store takes also travels.
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/model/image_component.h"
#include "core/layout/portable/portable_layout.h"
#include "support/media_upserts.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::test::upsertOf;
using namespace kelzo::layout;

namespace {

// Gives exactly size bytes that begin with the PNG signature. The 8 signature bytes come before a
// full run of fill, and the cut at the end brings the total back: 8 + 300 becomes 300. A different
// fill or size gives a different hash, and so a different image.
QByteArray pictureBytes(qsizetype size, char fill)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    bytes += QByteArray(size, fill);
    return bytes.left(size);
}

// Puts one image component per path on the first page, in the given order and with the paths
// untouched, so a padded or dangling reference can be tested. An empty list gives a layout without
// components.
LayoutModel layoutShowing(const QStringList &imagePaths)
{
    LayoutModel layout = LayoutModel::empty();
    for (const QString &path : imagePaths) {
        auto image = std::make_shared<ImageComponent>(layout.ids().next(), path, 0, 0, 10, 10);
        image->imageSource = ImageSource::local;
        layout.pages.first()->components.append(image);
    }
    return layout;
}

// Builds one bundle entry as packing would write it. The caller supplies the key, which must be
// the SHA-256 of the same bytes for the entry to be accepted.
Json asset(const QByteArray &bytes, const QString &contentType = QStringLiteral("image/png"))
{
    return Json{{"contentType", contentType}, {"encoding", "base64"}, {"data", QString::fromLatin1(bytes.toBase64())}};
}

// One instance's image store and catalog over a temporary folder.
struct MediaSide {
    // The order of these members matters. The folder must exist before the store opens on it, and
    // the store before the catalog that is built with it; destruction runs the other way, so the
    // folder goes last.
    test::TestRoot root;
    LayoutImageStore images{root.path()};
    MediaCatalogRepository catalog{root.path(), images};
    LayoutMediaStores stores() { return {images, catalog}; }
};

} // namespace

class TestPortableLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packAndStoreCarryImagesAndTheirDetails()
    {
        MediaSide sender;
        const QByteArray bytes = pictureBytes(300, 'p');
        const QString ref = *sender.images.putLocalBytes(bytes, "png");
        // The record is filed under the hash of the stored bytes. That is how packing finds the
        // title and tags that belong to an image.
        MediaUpsert details = upsertOf(sha256Hex(bytes), bytes.size(), ref, QStringLiteral("image/png"), MediaProvenance::picked);
        details.title = QStringLiteral("Stage left");
        details.tags = QStringList{"stage"};
        sender.catalog.upsert(details);
        // A well-formed reference to bytes that were never stored.
        const QString missing = QStringLiteral("kv2local:") + QString(64, QLatin1Char('f'));

        // Three paths lead to one asset: the reference with a leading space counts as the same
        // image, and the missing one is reported by its hash without stopping the packing.
        const LayoutImagePackResult packed =
            packLayoutWithImageAssets(sender.stores(), layoutShowing({ref, QStringLiteral(" ") + ref, missing}));
        QCOMPARE(packed.assetCount, 1);
        QCOMPARE(packed.missingSha256, QStringList{QString(64, QLatin1Char('f'))});
        const Json &bundle = packed.layout["imageAssets"];
        const std::string key = sha256Hex(bytes).toStdString();
        // The estimate is two fixed amounts of 64 plus the length of the base64 text. Here 300
        // bytes encode to 400 characters, which makes 528.
        QCOMPARE(packed.encodedBytesEstimate, 64 + 64 + qint64(bundle[key]["data"].get<std::string>().size()));
        QVERIFY(!packed.exceedsSoftWarn);
        QCOMPARE(bundle[key]["title"], Json("Stage left"));

        // A second, empty folder stands in for another machine. The sender's reference works there
        // unchanged because it is derived from the content.
        MediaSide receiver;
        const LayoutImageUnpackResult first = unpackLayoutImageAssets(receiver.stores(), packed.layout, MediaProvenance::portableImport);
        QCOMPARE(first.importedCount, 1);
        QCOMPARE(first.newlyStored, QStringList{sha256Hex(bytes)});
        // The images are now in the store, so the layout handed back no longer carries them.
        QVERIFY(!first.layout.contains("imageAssets"));
        QCOMPARE(receiver.images.getLocalBytes(ref), bytes);
        const auto record = receiver.catalog.getBySha256(sha256Hex(bytes));
        QVERIFY(record);
        QCOMPARE(record->title, QStringLiteral("Stage left"));
        QCOMPARE(record->tags, QStringList{"stage"});
        // Title and tags travel with the image, but the provenance does not: the sender recorded
        // "picked", and the receiver records what was passed to the unpack call.
        QCOMPARE(record->provenance, MediaProvenance::portableImport);

        // Importing again still counts the asset as imported, but newlyStored is empty because the
        // bytes were already there. Use newlyStored to learn what an import really added.
        const LayoutImageUnpackResult again = unpackLayoutImageAssets(receiver.stores(), packed.layout, MediaProvenance::portableImport);
        QCOMPARE(again.importedCount, 1);
        QVERIFY(again.newlyStored.isEmpty());

        // A layout without local images packs to itself.
        const LayoutImagePackResult plain = packLayoutWithImageAssets(sender.stores(), layoutShowing({}));
        QVERIFY(!plain.layout.contains("imageAssets"));
        QCOMPARE(plain.encodedBytesEstimate, 0);
    }

    // Every size the store takes is taken on import, up to the last byte.
    void sizesAtTheLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("2,097,150") << qint64(2097150) << true;
        QTest::newRow("2,097,151") << qint64(2097151) << true;
        // The limit itself, 2 * 1024 * 1024 bytes, is still accepted. The encoded length cannot
        // decide this: 2,097,151 to 2,097,153 bytes all give 2,796,204 base64 characters, so the
        // decoded size has to be checked.
        QTest::newRow("2,097,152") << qint64(2097152) << true;
        QTest::newRow("2,097,153") << qint64(2097153) << false;
    }
    void sizesAtTheLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, stored);
        MediaSide side;
        const QByteArray bytes = pictureBytes(size, 's');
        const QString hash = sha256Hex(bytes);
        const Json bundle{{hash.toStdString(), asset(bytes)}};
        test::LogCapture log;
        const LayoutImageUnpackResult result = storeImageAssetsBag(side.stores(), bundle, MediaProvenance::portableImport);
        QCOMPARE(result.importedCount, stored ? 1 : 0);
        QCOMPARE(result.rejected, stored ? QStringList() : QStringList{hash});
        QCOMPARE(result.warnings, stored ? QStringList() : QStringList{QStringLiteral("Asset over size limit")});
        // Asks the store directly, so the result object and what was really kept cannot disagree
        // unnoticed.
        QCOMPARE(side.images.getLocalBytes(QStringLiteral("kv2local:") + hash).has_value(), stored);
    }

    void assetsAreJudgedOneByOne_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("assetJson"); // "%DATA%" stands for the picture's base64
        QTest::addColumn<QString>("rejectedAs");   // empty: stored
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("mediaType");

        // The hash is not known until the test has made its picture, so the rows hold marks that
        // fill() replaces later.
        const QString ok = QStringLiteral("%HASH%");
        QTest::newRow("good") << ok << QByteArray(R"({"contentType":"image/gif","data":"%DATA%"})") << "" << "" << "image/gif";
        // A missing content type is taken as image/png, and a missing encoding as base64.
        QTest::newRow("no content type") << ok << QByteArray(R"({"data":"%DATA%"})") << "" << "" << "image/png";
        // The key is trimmed and lower-cased before it is compared, and the image is then found
        // under the lower-case hash.
        QTest::newRow("upper-case padded key") << QStringLiteral(" %UPPER% ") << QByteArray(R"({"data":"%DATA%"})") << "" << ""
                                               << "image/png";
        // A key that is one character short is rejected without a warning and reported exactly as
        // it was written, leading space included.
        QTest::newRow("63-character key") << QStringLiteral(" %SHORT%") << QByteArray(R"({"data":"%DATA%"})")
                                          << QStringLiteral(" %SHORT%") << "" << "";
        QTest::newRow("not an object") << ok << QByteArray(R"("%DATA%")") << ok << "" << "";
        QTest::newRow("hex encoding") << ok << QByteArray(R"({"encoding":"hex","data":"00"})") << ok
                                      << "Unsupported encoding for %HASH%" << "";
        QTest::newRow("no data") << ok << QByteArray(R"({"data":""})") << ok << "" << "";
        QTest::newRow("invalid base64") << ok << QByteArray(R"({"data":"@@@@"})") << ok << "Invalid base64 for asset" << "";
        // This text is valid base64, but its bytes do not have the hash given by the key.
        QTest::newRow("other bytes") << ok << QByteArray(R"({"data":"QUJD"})") << ok << "Hash mismatch for asset" << "";
        // The hash matches here; the content type alone causes the rejection, and no warning is
        // given.
        QTest::newRow("svg") << ok << QByteArray(R"({"contentType":"image/svg+xml","data":"%DATA%"})") << ok << "" << "";
    }
    void assetsAreJudgedOneByOne()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, assetJson);
        QFETCH(QString, rejectedAs);
        QFETCH(QString, warning);
        QFETCH(QString, mediaType);
        const QByteArray bytes = pictureBytes(120, 'j');
        const QString hash = sha256Hex(bytes);
        // Takes its text by value, so the row's own string is not changed. It is used on the
        // expected results as well, since those can contain the hash.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%HASH%"), hash)
                .replace(QStringLiteral("%UPPER%"), hash.toUpper())
                .replace(QStringLiteral("%SHORT%"), hash.left(63))
                .replace(QStringLiteral("%DATA%"), QString::fromLatin1(bytes.toBase64()));
        };
        MediaSide side;
        // The marks are replaced before parsing, so the picture data is already in place when the
        // text becomes JSON.
        const Json bundle{{fill(key).toStdString(), parseJson(fill(QString::fromUtf8(assetJson)).toUtf8())}};
        const LayoutImageUnpackResult result = storeImageAssetsBag(side.stores(), bundle, MediaProvenance::mcpImport);
        if (rejectedAs.isEmpty()) {
            QCOMPARE(result.importedCount, 1);
            QVERIFY(result.rejected.isEmpty());
            QCOMPARE(side.catalog.getBySha256(hash)->mediaType, mediaType);
            QCOMPARE(side.images.getLocalBytes(QStringLiteral("kv2local:") + hash), bytes);
        } else {
            QCOMPARE(result.importedCount, 0);
            QCOMPARE(result.rejected, QStringList{fill(rejectedAs)});
            QCOMPARE(result.warnings, warning.isEmpty() ? QStringList() : QStringList{fill(warning)});
            // A rejected asset must leave nothing behind in the store.
            QVERIFY(side.images.listEntries().isEmpty());
        }
    }

    void importRefusesWhatDoesNotRead()
    {
        MediaSide side;
        const QByteArray bytes = pictureBytes(80, 'i');
        // The bundle in this layout is a good one, so the version alone makes the import fail.
        // That makes the empty store below meaningful.
        Json unreadable = LayoutModel::empty().toJson();
        unreadable["version"] = "99.0.0";
        unreadable["imageAssets"] = Json{{sha256Hex(bytes).toStdString(), asset(bytes)}};
        for (const QString &text : {QStringLiteral("[]"), toJsonText(unreadable)}) {
            try {
                importPortableLayoutFromJsonString(side.stores(), text);
                // Reached just when the import did not throw. QFAIL records the failure and leaves
                // the test function.
                QFAIL("read");
            } catch (const KelzoException &e) {
                if (text == QLatin1String("[]"))
                    QCOMPARE(e.message(), QStringLiteral("Layout JSON is not an object"));
            }
        }
        // Neither failed import may store images, even though the second text held a valid one.
        // The layout therefore has to be read successfully before its assets are kept.
        QVERIFY(side.images.listEntries().isEmpty());

        Json readable = layoutShowing({QStringLiteral("kv2local:") + sha256Hex(bytes)}).toJson();
        readable["imageAssets"] = Json{{sha256Hex(bytes).toStdString(), asset(bytes)}};
        // An extra key that is not part of the layout; it must be gone from the layout after the
        // import.
        readable["include_image_assets"] = true;
        const PortableLayoutImport imported = importPortableLayoutFromJsonString(side.stores(), toJsonText(readable));
        QCOMPARE(imported.unpack.importedCount, 1);
        QCOMPARE(imported.layout.allComponents().size(), 1);
        QVERIFY(!imported.unpack.layout.contains("include_image_assets"));
    }

    void unpackIgnoresABundleThatIsNotAnObject()
    {
        MediaSide side;
        Json layout = LayoutModel::empty().toJson();
        // A bundle of the wrong type costs the images but not the layout: there is a warning and
        // no exception.
        layout["imageAssets"] = 5;
        layout["hasLayout"] = true;
        const LayoutImageUnpackResult result = unpackLayoutImageAssets(side.stores(), layout, MediaProvenance::portableImport);
        QCOMPARE(result.warnings, QStringList{QStringLiteral("imageAssets was not an object and was ignored")});
        // The returned layout is already in the model's own form, so reading it and writing it
        // again changes nothing. That is also why the unknown key hasLayout has disappeared.
        QCOMPARE(result.layout, LayoutModel::fromJson(result.layout).toJson());
        QVERIFY(!result.layout.contains("hasLayout"));
    }
};

QTEST_GUILESS_MAIN(TestPortableLayout)
#include "tst_portable_layout.moc"
