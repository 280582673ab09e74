// The media catalog: records merged on upsert, a damaged or newer file kept
// untouched (with one backup a run) behind a read-only catalog until it is
// cleared, and records backfilled from the image store.
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/images/media_usage.h"
#include "support/media_upserts.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::test::upsertOf;
using namespace kelzo::layout;

namespace {

// Has the form of a SHA-256 in hex, 64 characters, but is not computed from image bytes; upsert()
// takes the hash it is given.
const QString kHash = QString(64, QLatin1Char('a'));

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first, since a catalog that has saved nothing may have none. QVERIFY returns
// from the function it stands in, so a failure here marks the test as failed but does not stop the
// caller.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each test gets its own root folder, image store and catalog. The catalog works on the image
// store passed to it, so both have to use the same root.
class TestMediaCatalog : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestRoot> m_root;
    // Declared before m_catalog, whose constructor is handed this store, so the catalog is
    // destroyed first; cleanup() keeps the same order.
    std::unique_ptr<LayoutImageStore> m_images;
    std::unique_ptr<MediaCatalogRepository> m_catalog;

    MediaCatalogRepository &catalog() { return *m_catalog; }
    QString catalogFile() const { return m_root->path() + QStringLiteral("/kv2_media_catalog/catalog.json"); }

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<test::TestRoot>();
        m_images = std::make_unique<LayoutImageStore>(m_root->path());
        m_catalog = std::make_unique<MediaCatalogRepository>(m_root->path(), *m_images);
    }
    void cleanup()
    {
        m_catalog.reset();
        m_images.reset();
        m_root.reset();
    }

    void upsertMergesIntoAnExistingRecord()
    {
        MediaUpsert first = upsertOf(kHash, 10, QStringLiteral("kv2local:") + kHash, QStringLiteral("image/png"), MediaProvenance::unknown);
        first.tags = QStringList{"a", "c"};
        // A title of spaces counts as no title, and the record gets the default "Image".
        first.title = QStringLiteral("  ");
        const MediaCatalogEntry created = catalog().upsert(first);
        QCOMPARE(created.title, QStringLiteral("Image"));

        // The hash is padded and upper-case, yet must find the first record. The missing local
        // reference must not erase the one already stored.
        MediaUpsert second = upsertOf(QStringLiteral("  ") + kHash.toUpper(), 20, std::nullopt, QStringLiteral("image/jpeg"),
                           MediaProvenance::picked);
        second.tags = QStringList{"b", "a"};
        second.extras = Json{{"k", 1}};
        const MediaCatalogEntry merged = catalog().upsert(second);
        // Tags are joined in order of first appearance: a, c followed by b, a gives a, c, b.
        QCOMPARE(merged.tags, (QStringList{"a", "c", "b"}));
        QCOMPARE(merged.provenance, MediaProvenance::picked); // unknown is replaced
        QCOMPARE(merged.createdAtMs, created.createdAtMs);
        QCOMPARE(merged.byteSize, 20);
        QCOMPARE(merged.localRef, created.localRef);
        QCOMPARE(catalog().listEntries().size(), 1);

        // What is written reads back the same in a new run.
        m_catalog = std::make_unique<MediaCatalogRepository>(m_root->path(), *m_images);
        const auto reread = catalog().getBySha256(kHash);
        QVERIFY(reread);
        // Comparing the JSON covers the whole written record, including the extras that are not
        // checked one by one above.
        QCOMPARE(reread->toJson(), merged.toJson());
    }

    // The error column holds the start of the message, since a parse failure adds its own detail
    // after the colon. Valid JSON with a wrong type, such as a time given as text, turns the
    // catalog read-only just as broken JSON does.
    void unreadableFileTurnsReadOnly_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("array") << QByteArray("[]") << "Media catalog is not a JSON object";
        QTest::newRow("newer version") << QByteArray("{\"version\":2,\"entries\":{}}")
                                       << "Media catalog version 2 is newer than supported (1).";
        QTest::newRow("version as text") << QByteArray("{\"version\":\"1\"}") << "Failed to load media catalog: ";
        QTest::newRow("time as text")
            << QByteArray("{\"entries\":{\"x\":{\"contentSha256\":\"x\",\"createdAtMs\":\"5\"}}}") << "Failed to load media catalog: ";
        QTest::newRow("not JSON") << QByteArray("{\"entries\":") << "Failed to load media catalog: ";
    }
    void unreadableFileTurnsReadOnly()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        // The catalog object already exists from init(), so this works because the file is read on
        // first use and not in the constructor.
        writeAll(catalogFile(), text);
        test::LogCapture log;
        QVERIFY(catalog().listEntries().isEmpty());
        QVERIFY(catalog().isReadOnly());
        QVERIFY2(catalog().loadError().value_or(QString()).startsWith(error), qPrintable(catalog().loadError().value_or("")));
        // The backup is compared byte for byte, so the text is copied as found and not parsed and
        // written again.
        QCOMPARE(readAll(catalogFile() + QStringLiteral(".bak")), text);
        try {
            catalog().upsert(upsertOf(kHash, 1, std::nullopt, QStringLiteral("image/png"), MediaProvenance::picked));
            QFAIL("a read-only catalog took a change");
        } catch (const MediaCatalogError &e) {
            // A refused change reports the same message as the failed load, so a caller learns why
            // the catalog is read-only.
            QCOMPARE(e.message(), *catalog().loadError());
        }
        // The refused upsert must leave the original file as it was; a catalog of a newer version
        // would otherwise lose its records.
        QCOMPARE(readAll(catalogFile()), text);

        // Cleared, it is writable again; a second failed load of the run
        // makes no second backup.
        catalog().clearAll();
        QVERIFY(!catalog().isReadOnly());
        // Clearing replaces the file with an empty catalog of version 1, which is what makes the
        // next load succeed.
        QCOMPARE(parseJson(readAll(catalogFile())), (Json{{"version", 1}, {"entries", Json::object()}}));
        writeAll(catalogFile(), "[1]");
        m_catalog->clearAll();
        MediaCatalogRepository again(m_root->path(), *m_images);
        QVERIFY(again.getBySha256(kHash) == std::nullopt);
        QCOMPARE(readAll(catalogFile() + QStringLiteral(".bak")), text);
    }

    // Backfill returns the number of records it added: 1 for the stored image, then 0, because the
    // hash is already in the catalog.
    void backfillAddsStoredLocalImagesOnce()
    {
        const QByteArray bytes("GIF89a-----");
        const auto ref = m_images->putLocalBytes(bytes, "gif");
        QVERIFY(ref);
        QCOMPARE(catalog().backfillFromStore(), 1);
        QCOMPARE(catalog().backfillFromStore(), 0);
        const auto record = catalog().getBySha256(sha256Hex(bytes));
        QVERIFY(record);
        // The store knows no title for the image, so the hash serves as one, and the file name,
        // hash plus .gif, becomes the source label.
        QCOMPARE(record->title, sha256Hex(bytes));
        QCOMPARE(record->mediaType, QStringLiteral("image/gif"));
        QCOMPARE(record->sourceLabel, sha256Hex(bytes) + QStringLiteral(".gif"));
        QCOMPARE(record->localRef, ref);

        // Deleting the asset takes both the file and the record.
        QVERIFY(!deleteLocalMediaAsset(*m_images, catalog(), QStringLiteral("  ")));
        // The upper-case hash is accepted, while the blank one above is refused with false and
        // deletes nothing, as the success of this call shows.
        QVERIFY(deleteLocalMediaAsset(*m_images, catalog(), sha256Hex(bytes).toUpper()));
        QVERIFY(!m_images->getCachedFilePath(*ref));
        QVERIFY(!catalog().getBySha256(sha256Hex(bytes)));
    }
};

// No GUI is needed: the tests work on files and JSON.
QTEST_GUILESS_MAIN(TestMediaCatalog)
#include "tst_media_catalog.moc"
