// The files of the image store and the media catalog on a disk that is full,
// and shared by two windows on one profile.
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/images/media_usage.h"
#include "core/layout/portable/portable_layout.h"
#include "support/read_only_folder.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "support/media_upserts.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace kelzo;
using kelzo::test::upsertOf;
using namespace kelzo::layout;

namespace {

QByteArray fileBytes(const QString &path)
{
    // A missing file reads as empty, so a backup that does not exist before and after a write
    // compares as equal.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray picture(char fill, int size = 600)
{
    // A PNG signature followed by one repeated byte, 608 bytes by default. The store goes by the
    // hash of the bytes, so another fill is another picture and the same fill is the same one.
    QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a");
    bytes += QByteArray(size, fill);
    return bytes;
}

// One window's view of a profile: its image store and its catalog.
struct Window {
    explicit Window(const QString &root) : images(root), catalog(root, images) {}
    QString put(const QByteArray &bytes, const QString &title)
    {
        // The picture is stored first because its reference supplies the hash under which the
        // record is filed. If the store returns no reference, value() throws and no record is
        // written.
        const QString ref = images.putLocalBytes(bytes, QStringLiteral(".png")).value();
        MediaUpsert change = upsertOf(*localLayoutImageSha256(ref), bytes.size(), ref, QStringLiteral("image/png"),
                                      MediaProvenance::preloaded);
        change.title = title;
        catalog.upsert(change);
        return ref;
    }
    // Must stay declared before the catalog: members are built in the order of declaration, and
    // the catalog's constructor is given this store.
    LayoutImageStore images;
    MediaCatalogRepository catalog;
};

Json bundleAsset(const QByteArray &bytes, const QString &title, const QString &contentType)
{
    // The content type is written as the caller gives it, with no look at the bytes, so a test can
    // send a PNG under another type.
    return Json{{"contentType", contentType}, {"encoding", "base64"}, {"data", QString::fromLatin1(bytes.toBase64())},
                {"title", title}};
}

// The last value is not a write that a caller asks for: the backup is made when a damaged catalog
// is first read.
enum class Write { catalogUpsert, catalogUpdate, catalogRemove, catalogClear, imagePut, imageRemove, catalogBackup };

} // namespace

// Lets the enum travel in a QVariant, which the test's data column and QFETCH depend on. The macro
// has to stand at global scope.
Q_DECLARE_METATYPE(Write)

class TestMediaWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDiskKeepsEveryFile_data()
    {
        QTest::addColumn<Write>("write");
        // The room left for the write. With 100 bytes a file of several kilobytes can be begun but
        // not finished, and with 0 not even the first byte goes in.
        QTest::addColumn<int>("bytesThatFit");
        QTest::newRow("catalog record added") << Write::catalogUpsert << 100;
        QTest::newRow("catalog title saved") << Write::catalogUpdate << 100;
        QTest::newRow("catalog record removed") << Write::catalogRemove << 0;
        QTest::newRow("catalog cleared") << Write::catalogClear << 0;
        QTest::newRow("image added") << Write::imagePut << 100;
        QTest::newRow("image removed") << Write::imageRemove << 0;
        QTest::newRow("backup of a damaged catalog") << Write::catalogBackup << 10;
    }
    // Each write fails as a whole: the files keep every byte, the caller
    // learns why, and what the store keeps in memory is what the files say.
    void fullDiskKeepsEveryFile()
    {
        QFETCH(Write, write);
        QFETCH(int, bytesThatFit);
        test::TestRoot root;
        const QString catalogFile = root.path() + QStringLiteral("/kv2_media_catalog/catalog.json");
        const QString indexFile = root.path() + QStringLiteral("/kv2_layout_images/index.json");
        QString firstRef;
        {
            // This window is gone at the end of the block, so the one under test has to read its
            // state from the files.
            Window before(root.path());
            // The fills run from 'a' to 't', which leaves 'z' free for the picture that the full
            // disk is to refuse later.
            for (int i = 0; i < 20; ++i) {
                const QString ref = before.put(picture(char('a' + i)), QStringLiteral("Titled image %1").arg(i));
                if (i == 0)
                    firstRef = ref;
            }
        }
        const QString firstHash = *localLayoutImageSha256(firstRef);
        if (write == Write::catalogBackup) {
            // The good catalog becomes an older backup, and 5000 opening brackets, which are no
            // valid JSON, take its place. A backup that fails half-way must not cost the good one
            // that is already there.
            QFile::rename(catalogFile, catalogFile + QStringLiteral(".bak"));
            QFile damaged(catalogFile);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray(5000, '['));
        }
        const QDir imageFolder(root.path() + QStringLiteral("/kv2_layout_images"));
        // Names are recorded as well as contents, so that a temporary file or half a picture left
        // behind would show up as one name too many.
        const QStringList imageFiles = imageFolder.entryList(QDir::Files);
        const QByteArray catalogBefore = fileBytes(catalogFile);
        const QByteArray backupBefore = fileBytes(catalogFile + QStringLiteral(".bak"));
        const QByteArray indexBefore = fileBytes(indexFile);
        // Guards the test itself: a catalog that fitted into the few bytes allowed would be saved,
        // and no failure would be seen.
        QVERIFY(catalogBefore.size() >= 5000);

        Window window(root.path());
        // A damaged catalog is backed up as it is first read.
        const QList<MediaCatalogEntry> listed =
            write == Write::catalogBackup ? QList<MediaCatalogEntry>() : window.catalog.listEntries();
        // Index and catalog are read while there is still room, so the failure below belongs to
        // the write and the window has something in memory that could go wrong. In the backup case
        // the catalog stays unread, because reading it is the step under test.
        window.images.listEntries();
        std::optional<QString> error;
        {
            // The limit lasts until the end of this block, so the checks after it read the files
            // under normal conditions.
            test::FullDisk full{rlim_t(bytesThatFit)};
            QVERIFY(full.ok());
            try {
                switch (write) {
                case Write::catalogUpsert:
                    // A record without a picture: no reference is given, so this case touches the
                    // catalog alone.
                    window.catalog.upsert(upsertOf(QString(64, QLatin1Char('f')), 10, std::nullopt,
                                                   QStringLiteral("image/png"), MediaProvenance::picked));
                    break;
                case Write::catalogUpdate: {
                    // A changed copy. The window's own list must still show the old title once the
                    // save has failed.
                    MediaCatalogEntry renamed = listed.first();
                    renamed.title = QStringLiteral("Lobby logo, renamed");
                    window.catalog.updateEntry(renamed);
                    break;
                }
                case Write::catalogRemove:
                    window.catalog.removeBySha256(firstHash);
                    break;
                case Write::catalogClear:
                    window.catalog.clearAll();
                    break;
                case Write::imagePut:
                    window.images.putLocalBytes(picture('z'), QStringLiteral(".png"));
                    break;
                case Write::imageRemove:
                    window.images.remove(firstRef);
                    break;
                case Write::catalogBackup:
                    // The read itself does not throw when the backup cannot be made: it gives an
                    // empty list, and the catalog is marked read-only, as checked below.
                    QVERIFY(window.catalog.listEntries().isEmpty());
                    break;
                }
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        if (write == Write::catalogBackup) {
            QVERIFY(window.catalog.isReadOnly());
        } else {
            QVERIFY2(error, "the write reports its failure");
            // The two stores word their failures differently. The catalog's text also promises
            // that nothing was changed, which the byte comparisons below hold it to.
            if (write == Write::imagePut || write == Write::imageRemove)
                QVERIFY2(error->startsWith(QStringLiteral("Could not write ")), qPrintable(*error));
            else
                QVERIFY2(error->startsWith(QStringLiteral("The media catalog could not be saved: "))
                             && error->endsWith(QStringLiteral(". Nothing was changed.")),
                         qPrintable(*error));
        }
        // Compared byte by byte, so even a rewrite with the same meaning would be noticed.
        QCOMPARE(fileBytes(catalogFile), catalogBefore);
        QCOMPARE(fileBytes(catalogFile + QStringLiteral(".bak")), backupBefore);
        QCOMPARE(fileBytes(indexFile), indexBefore);
        QCOMPARE(imageFolder.entryList(QDir::Files), imageFiles);
        if (write != Write::catalogBackup) {
            // Asks the same window again, not a new one: a record added, renamed or removed in
            // memory before the save failed would show here. The backup case is left out because
            // its catalog reads as empty.
            QCOMPARE(window.catalog.listEntries().size(), 20);
            QCOMPARE(window.catalog.getBySha256(firstHash)->title, QStringLiteral("Titled image 0"));
            QCOMPARE(window.images.listEntries().size(), 20);
        }
        // The next start reads everything that was there.
        Window next(root.path());
        // The image index is checked in the backup case too, since damage to the catalog must not
        // reach it.
        QCOMPARE(next.images.listEntries().size(), 20);
        if (write != Write::catalogBackup)
            QCOMPARE(next.catalog.listEntries().size(), 20);
    }

    // Two windows on one profile, each adding an image after both have read
    // the index and the catalog: both images stay in both files.
    void twoWindowsKeepEachOthersImages()
    {
        test::TestRoot root;
        Window first(root.path());
        Window second(root.path());
        // These reads are the point of the test. Each window now knows an empty index and an empty
        // catalog, so a window that saved just what it remembers would wipe out the other's image.
        QVERIFY(first.images.listEntries().isEmpty());
        QVERIFY(second.images.listEntries().isEmpty());
        QVERIFY(first.catalog.listEntries().isEmpty());
        QVERIFY(second.catalog.listEntries().isEmpty());
        const QString one = first.put(picture('1'), QStringLiteral("Lobby logo"));
        const QString two = second.put(picture('2'), QStringLiteral("Stage map"));
        // Each window finds the other's image at once.
        QVERIFY(first.images.getCachedFilePath(two));
        // The first window last wrote before this record existed, so finding it means looking at
        // the file again.
        QCOMPARE(first.catalog.getBySha256(*localLayoutImageSha256(two))->title, QStringLiteral("Stage map"));
        // Removing something that neither window stored must not write back an old view either.
        // The second window tries it on the image index and the first on the catalog.
        second.images.remove(QStringLiteral("kv2local:") + QString(64, QLatin1Char('0')));
        first.catalog.removeBySha256(QString(64, QLatin1Char('0')));

        Window after(root.path());
        QStringList keys;
        for (const LayoutImageStoreEntry &entry : after.images.listEntries())
            keys.append(entry.key);
        // Entries are listed in the order they were added, and the key of an image entry is its
        // full reference with the prefix.
        QCOMPARE(keys, (QStringList{one, two}));
        QStringList titles;
        for (const MediaCatalogEntry &entry : after.catalog.listEntries())
            titles.append(entry.title);
        QCOMPARE(titles, (QStringList{QStringLiteral("Lobby logo"), QStringLiteral("Stage map")}));
    }

    // A bundle that cannot be stored whole puts back what was there: an
    // image the index had lost for a moment keeps its file and its record,
    // a record the bundle renamed gets its title and type back, and an image
    // the bundle brought goes again.
    void failedBundlePutsImagesBack()
    {
        test::TestRoot root;
        Window window(root.path());
        const QByteArray lobby = picture('L');
        const QString lobbyRef = window.put(lobby, QStringLiteral("Lobby logo"));
        const QString lobbyHash = *localLayoutImageSha256(lobbyRef);
        MediaCatalogEntry venue = *window.catalog.getBySha256(lobbyHash);
        // The bundle sends no categories, so this field shows whether putting the record back
        // keeps what the bundle never mentioned.
        venue.categories = QStringList{QStringLiteral("Venue")};
        window.catalog.updateEntry(venue);
        const QByteArray stage = picture('S');
        window.put(stage, QStringLiteral("Stage map"));
        // The lobby picture is away for a moment: its lookup drops it from the index.
        const QString lobbyFile = *window.images.getCachedFilePath(lobbyRef);
        // The steps need this order: with the file away, the lookup fails and drops the entry.
        // Once the file is back, it lies in the folder unknown to the index. An import could take
        // it for a picture that it brought itself and delete it when undoing.
        QVERIFY(QFile::rename(lobbyFile, lobbyFile + QStringLiteral(".away")));
        QVERIFY(!window.images.getCachedFilePath(lobbyRef));
        QVERIFY(QFile::rename(lobbyFile + QStringLiteral(".away"), lobbyFile));

        const QDir folder(window.images.folder());
        // Taken after the file has its own name again, so the list holds no ".away" name.
        const QStringList filesBefore = folder.entryList(QDir::Files);
        const QList<MediaCatalogEntry> recordsBefore = window.catalog.listEntries();
        const QByteArray fresh = picture('N');
        Json bundle = Json::object();
        // Sent with another title and as image/jpeg, so that both fields have something to be put
        // back from.
        bundle[lobbyHash.toStdString()] = bundleAsset(lobby, QStringLiteral("Image"), QStringLiteral("image/jpeg"));
        bundle[sha256Hex(stage).toStdString()] = bundleAsset(stage, QStringLiteral("Sender's map"), QStringLiteral("image/png"));
        bundle[sha256Hex(fresh).toStdString()] = bundleAsset(fresh, QStringLiteral("New"), QStringLiteral("image/png"));
        // The key is not the hash of these bytes, which makes the bundle impossible to store
        // whole.
        bundle[QString(64, QLatin1Char('b')).toStdString()] = bundleAsset(picture('x'), QStringLiteral("Bad"), QStringLiteral("image/png"));

        const WholeImageBagResult result =
            storeWholeImageAssetsBag({window.images, window.catalog}, bundle, MediaProvenance::portableImport);
        QVERIFY(!result.stored);
        QCOMPARE(folder.entryList(QDir::Files), filesBefore);
        QCOMPARE(fileBytes(lobbyFile), lobby);
        const QList<MediaCatalogEntry> recordsAfter = window.catalog.listEntries();
        // The sizes are compared first because the loop below uses the same index into both lists.
        QCOMPARE(recordsAfter.size(), recordsBefore.size());
        // Whole records are compared as JSON text, which also covers the fields that the checks
        // below do not name.
        for (qsizetype i = 0; i < recordsBefore.size(); ++i)
            QCOMPARE(toJsonText(recordsAfter.at(i).toJson()), toJsonText(recordsBefore.at(i).toJson()));
        QCOMPARE(window.catalog.getBySha256(lobbyHash)->title, QStringLiteral("Lobby logo"));
        QCOMPARE(window.catalog.getBySha256(lobbyHash)->mediaType, QStringLiteral("image/png"));
        QCOMPARE(window.catalog.getBySha256(lobbyHash)->categories, QStringList{QStringLiteral("Venue")});
        QVERIFY(!window.catalog.getBySha256(sha256Hex(fresh)));
    }

    // A bundle stored and then taken back (a cancelled sync, a failed
    // apply) after another window stored one of its pictures itself and
    // retitled another: that picture keeps its file and its record, the title
    // given stays, and the log says what was left; what only the bundle
    // stored goes, and of a record it changed the fields nobody changed since
    // get their old values back.
    void takingBackKeepsAnotherWritersChanges()
    {
        test::TestRoot root;
        Window window(root.path());
        const QByteArray stage = picture('S');
        const QString stageHash = *localLayoutImageSha256(window.put(stage, QStringLiteral("Stage map")));
        // The record as it stood before the bundle; the tags and the provenance are expected to
        // return to it.
        const MediaCatalogEntry stageBefore = *window.catalog.getBySha256(stageHash);
        const QByteArray logo = picture('L');
        const QByteArray fresh = picture('N');
        Json bundle = Json::object();
        bundle[sha256Hex(logo).toStdString()] = bundleAsset(logo, QStringLiteral("Sender's logo"), QStringLiteral("image/png"));
        Json sentStage = bundleAsset(stage, QStringLiteral("Sender's map"), QStringLiteral("image/png"));
        // The bundle thus changes both title and tags of this record, while the other window later
        // changes just the title. That lets the undo be checked field by field.
        sentStage["tags"] = Json::array({"sent"});
        bundle[stageHash.toStdString()] = sentStage;
        bundle[sha256Hex(fresh).toStdString()] = bundleAsset(fresh, QStringLiteral("New"), QStringLiteral("image/png"));
        // The result carries in "before" what is needed to take the bundle back later.
        const WholeImageBagResult result =
            storeWholeImageAssetsBag({window.images, window.catalog}, bundle, MediaProvenance::portableImport);
        QVERIFY(result.stored);
        QCOMPARE(window.catalog.getBySha256(stageHash)->tags, QStringList{QStringLiteral("sent")});

        {
            Window other(root.path());
            // The bundle has already stored these bytes, so the same reference comes back. The
            // picture now has a second owner, and undoing the bundle must not take it away.
            const QString logoRef = other.put(logo, QStringLiteral("Lobby logo"));
            QCOMPARE(*localLayoutImageSha256(logoRef), sha256Hex(logo));
            // Read after the bundle was stored, so this record still carries the tag "sent" when
            // it is saved with a new title.
            MediaCatalogEntry retitled = *other.catalog.getBySha256(stageHash);
            retitled.title = QStringLiteral("Stage plan");
            other.catalog.updateEntry(retitled);
        }
        // Has to exist before the restore, whose log lines are checked at the end.
        test::LogCapture log;
        // The list is empty although some changes were left standing: those are reported in the
        // log and not as failures.
        QCOMPARE(restoreImagesBefore({window.images, window.catalog}, result.before), QStringList());

        // A new window reads the outcome from the files, free of anything the first one remembers.
        Window after(root.path());
        const QString logoRef = QStringLiteral("kv2local:") + sha256Hex(logo);
        QVERIFY2(after.images.getCachedFilePath(logoRef), "the picture another window stored stays");
        QCOMPARE(after.catalog.getBySha256(sha256Hex(logo))->title, QStringLiteral("Lobby logo"));
        const MediaCatalogEntry stageNow = *after.catalog.getBySha256(stageHash);
        // The title went from "Stage map" to "Sender's map" to "Stage plan"; the last step was not
        // the bundle's, so it stays. The tags still had the bundle's value and go back to the old
        // one.
        QCOMPARE(stageNow.title, QStringLiteral("Stage plan"));
        QCOMPARE(stageNow.tags, stageBefore.tags);
        QCOMPARE(stageNow.provenance, stageBefore.provenance);
        QVERIFY(after.images.getCachedFilePath(QStringLiteral("kv2local:") + stageHash));
        QVERIFY(!after.catalog.getBySha256(sha256Hex(fresh)));
        QVERIFY(!after.images.getCachedFilePath(QStringLiteral("kv2local:") + sha256Hex(fresh)));
        // Searches the folder by hash with any suffix, because a file that the index no longer
        // knows would escape the lookup above.
        QCOMPARE(QDir(after.images.folder()).entryList({sha256Hex(fresh) + QStringLiteral(".*")}, QDir::Files), QStringList());
        QVERIFY2(log.contains(QStringLiteral("Image %1 was changed by another writer").arg(sha256Hex(logo))), qPrintable(log.lines().join(u'\n')));
        // The end of the line names the fields left alone: title is there, while the tags were put
        // back and are not mentioned.
        QVERIFY2(log.contains(QStringLiteral("Image %1 was changed by another writer since it was stored; left as it stands: title").arg(stageHash)),
                 qPrintable(log.lines().join(u'\n')));
    }

    void deleteRemovesTheRecordFirst_data()
    {
        QTest::addColumn<bool>("catalogFails");
        QTest::newRow("catalog cannot be written") << true;
        QTest::newRow("picture cannot be deleted") << false;
    }
    // A delete that stops half-way says what it removed: nothing when the
    // record could not go, only the record when the picture stayed.
    void deleteRemovesTheRecordFirst()
    {
        QFETCH(bool, catalogFails);
        test::TestRoot root;
        Window window(root.path());
        const QString ref = window.put(picture('d'), QStringLiteral("Lobby logo"));
        const QString hash = *localLayoutImageSha256(ref);
        const QString file = *window.images.getCachedFilePath(ref);
        std::optional<QString> error;
        {
            // Optionals, so that each row sets up just its own obstacle, and both are gone before
            // the checks after the block.
            std::optional<test::FullDisk> full;
            std::optional<test::ReadOnlyFolder> locked;
            if (catalogFails) {
                full.emplace(0);
                QVERIFY(full->ok());
            } else {
                // The catalog stays writable for whoever the test runs as
                // while the image folder is locked.
                const QString catalogFolder = window.catalog.folder();
                // Qt keeps file permissions as hexadecimal digits for owner, user, group and
                // other. 0x7777 therefore grants reading, writing and entering the folder to each
                // of them, and 0x6666 below reading and writing of the files.
                QVERIFY(QFile::setPermissions(catalogFolder, QFileDevice::Permissions(0x7777)));
                for (const QString &name : QDir(catalogFolder).entryList(QDir::Files))
                    QVERIFY(QFile::setPermissions(catalogFolder + u'/' + name, QFileDevice::Permissions(0x6666)));
                // Deleting a file needs write permission on its folder, so locking the folder is
                // enough to keep the picture.
                locked.emplace(window.images.folder());
                QVERIFY(locked->ok());
            }
            try {
                deleteLocalMediaAsset(window.images, window.catalog, hash);
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QVERIFY(error);
        // The picture and its index entry survive in both rows, whichever half of the delete
        // failed.
        QVERIFY(QFile::exists(file));
        QVERIFY(window.images.getCachedFilePath(ref));
        // With a full disk the record cannot go, and the delete stops before the picture. With a
        // locked folder the record is already gone, and the message has to say so.
        if (catalogFails) {
            QVERIFY2(error->startsWith(QStringLiteral("The media catalog could not be saved: ")), qPrintable(*error));
            QCOMPARE(window.catalog.getBySha256(hash)->title, QStringLiteral("Lobby logo"));
        } else {
            QVERIFY2(error->startsWith(QStringLiteral("its record was removed, but the picture stayed: ")), qPrintable(*error));
            QVERIFY(!window.catalog.getBySha256(hash));
        }
    }
};

QTEST_GUILESS_MAIN(TestMediaWrites)
#include "tst_media_writes.moc"
