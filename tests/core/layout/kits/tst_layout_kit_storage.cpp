/*
 * Exercises how layout kits are read, listed, saved and deleted, on real files: built-in kits
 * under a data folder, the user's own kits in a local folder, and the catalog that joins the two.
 * A test first puts files in place, mostly with plain QFile helpers, then builds a store or
 * repository on the shared m_paths and runs its coroutines to the end with waitTask. Results are
 * judged by what a call returns or throws, and often also by the names and bytes left on disk,
 * read without the store's help. Each run starts from the fresh temporary root that init() makes,
 * so nothing carries over from one data row to the next.
 */
#include "core/layout/kits/layout_kit_asset_repository.h"
#include "core/layout/kits/layout_kit_catalog_repository.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_local_paths.h"
#include "core/layout/kits/layout_kit_local_store.h"
#include "core/layout/model/layout_errors.h"
#include "layout_kit_test_data.h"
#include "platform/app_paths.h"
#include "support/read_only_folder.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::kitDocumentText;
using kelzo::test::waitTask;

namespace {

// Creates the parent folders first, so a test can name a path in a folder that does not exist yet.
// A failed open marks the test as failed, but QVERIFY by default returns from this helper alone:
// the calling test body goes on.
void kitWriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so a comparison with non-empty text fails for
// a lost file as well. It cannot tell a lost file from an empty one.
QByteArray kitReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden is needed to see the dot files that saves may leave behind. Sorting makes whole-folder
// comparisons independent of the file system's order; names with a leading dot come before those
// that start with a letter. A folder that does not exist gives an empty list.
QStringList kitNamesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Keeps the order of the entries and does not sort, so a comparison with a list of ids checks the
// order of the listing too.
QStringList kitIdsOf(const QList<LayoutKitIndexEntry> &entries)
{
    QStringList ids;
    for (const LayoutKitIndexEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// The same for the kits a listing left out, again in the order they were reported.
QStringList kitDropIds(const QList<LocalKitDrop> &drops)
{
    QStringList ids;
    for (const LocalKitDrop &drop : drops)
        ids.append(drop.kitId);
    return ids;
}

// Runs the task and turns a KelzoException into its message, so that a refusal can be tested in
// one expression. An empty string means the task finished; an exception of another type passes
// through to the test.
QString kitFailureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QString();
}

// kitFailureOf takes a task without a result, so this wrapper awaits the answer and drops it. The
// id is taken by value, which gives the coroutine a copy of its own; the store is held by
// reference and must outlive the task.
QCoro::Task<> kitAskExists(LayoutKitLocalStore &store, QString id)
{
    co_await store.exists(id);
}

// The same wrapper for loadRaw, whose text does not matter when only the refusal is tested.
QCoro::Task<> kitAskRaw(LayoutKitLocalStore &store, QString id)
{
    co_await store.loadRaw(id);
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for a function with a
// _data partner around each of its rows.
class TestLayoutKitStorage : public QObject
{
    Q_OBJECT

    // A root of its own for each test: documents under it, and a data
    // folder the test fills when it needs built-in kits of its own.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Points into m_dir, so it is made after it and released before it. The stores built on it are
    // locals of the tests and are gone by the time cleanup() resets it.
    std::unique_ptr<AppPaths> m_paths;
    QString m_data;

    // Worked out from m_paths, so it can be called only between init() and the reset in cleanup().
    // The folder need not exist: a test's kitWriteFile or a first save brings it about.
    QString localFolder() const { return m_paths->documents() + QStringLiteral("/layout_kits/local"); }
    // The name may hold a subfolder, as "kelzo/kv627_lights.json" does; kitWriteFile creates it on
    // the way.
    QString kitData(const QString &name) const { return m_data + QStringLiteral("/source/json/-2_layout_kits/") + name; }

private slots:
    // The temporary folder comes first because both other members are built from its path. Neither
    // "data" nor "root" is created here, so a test that wants built-in kits has to write them.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_data = m_dir->path() + QStringLiteral("/data");
        m_paths = std::make_unique<AppPaths>(m_dir->path() + QStringLiteral("/root"), m_data);
    }
    void cleanup()
    {
        // On Unix, files cannot be deleted from a folder without write permission, so a test that
        // stopped while the folder was read-only would leave its temporary root behind. Where the
        // folder was never made, the call fails and its result is ignored. It must run before
        // m_paths is reset, as localFolder() reads it.
        QFile::setPermissions(localFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_paths.reset();
        m_dir.reset();
    }

    // Separates faults in a row from faults in the whole index. The number 3, the row without an
    // asset and the row without an id are skipped silently, so the first index still gives "a,b";
    // a wrong outer shape refuses the index with a message.
    void indexShapes_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QString>("result"); // the ids, or the error
        QTest::newRow("array") << QByteArray(R"([{"id": "a", "asset": "x/a.json"}, 3, {"id": "b", "asset": "x/b.json"}])") << "a,b";
        QTest::newRow("object with kits") << QByteArray(R"({"kits": [{"id": "a", "asset": "x/a.json"}]})") << "a";
        QTest::newRow("row without asset left out") << QByteArray(R"([{"id": "a"}, {"asset": "x"}, {"id": "c", "asset": "c"}])") << "c";
        QTest::newRow("kits is an object") << QByteArray(R"({"kits": {"id": "a"}})") << "Kit index object must contain a \"kits\" array.";
        QTest::newRow("a number") << QByteArray("7") << "Kit index must be a JSON array or an object with \"kits\".";
    }
    void indexShapes()
    {
        QFETCH(QByteArray, index);
        QFETCH(QString, result);
        kitWriteFile(kitData(QStringLiteral("index.json")), index);
        LayoutKitAssetRepository assets(*m_paths);
        try {
            // The result column serves both outcomes: the joined ids are compared here, an error's
            // text in the handler. An index that loads although a message was expected fails here,
            // since its ids do not spell that message.
            QCOMPARE(kitIdsOf(waitTask(assets.loadIndex())).join(u','), result);
        } catch (const LayoutFormatError &e) {
            QCOMPARE(e.message(), result);
        }
    }

    // The assets are named as if they lay directly in the kits folder, while the files lie in its
    // kelzo and demos subfolders. Both must still be found; "other.json" is in none of these
    // places and has to throw.
    void builtInFallbacks()
    {
        kitWriteFile(kitData(QStringLiteral("kelzo/kv627_lights.json")), "lights");
        kitWriteFile(kitData(QStringLiteral("demos/demo_panel.json")), "demo");
        LayoutKitAssetRepository assets(*m_paths);
        QCOMPARE(waitTask(assets.loadRawAsset(QStringLiteral("source/json/-2_layout_kits/kv627_lights.json"))), QString("lights"));
        QCOMPARE(waitTask(assets.loadRawAsset(QStringLiteral("source/json/-2_layout_kits/demo_panel.json"))), QString("demo"));
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(assets.loadRawAsset(QStringLiteral("source/json/-2_layout_kits/other.json"))));
        // A read is kept: the file may go, the text stays.
        QFile::remove(kitData(QStringLiteral("kelzo/kv627_lights.json")));
        QCOMPARE(waitTask(assets.loadRawAsset(QStringLiteral("source/json/-2_layout_kits/kv627_lights.json"))), QString("lights"));
        // An asset never names a file beside the data files.
        kitWriteFile(m_dir->path() + QStringLiteral("/secret.json"), "{}");
        // Followed from the data folder, this path leads to the file just written, so the
        // exception cannot be put down to a file that does not exist. The next line names the same
        // file by its absolute path.
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(assets.loadRawAsset(QStringLiteral("../secret.json"))));
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(assets.loadRawAsset(m_dir->path() + QStringLiteral("/secret.json"))));
    }

    void shippedKitsReadAndPass()
    {
        // Takes the data folder of the source tree but keeps the temporary root, so that no local
        // kits mix with the shipped ones.
        const AppPaths shipped(m_dir->path() + QStringLiteral("/root"), test::TestRoot::sourceDir() + QStringLiteral("/data"));
        LayoutKitCatalogRepository catalog(shipped);
        const LayoutKitCatalogIndexResult index = waitTask(catalog.loadIndex());
        // Without a lower bound, an empty index would skip the loop and pass without checking a
        // single kit.
        QVERIFY(index.entries.size() >= 2);
        QVERIFY(index.dropped.isEmpty());
        for (const LayoutKitIndexEntry &entry : index.entries) {
            const LayoutKitDefinition kit = waitTask(catalog.loadKit(entry.asset));
            kit.validateOrThrow();
            QCOMPARE(kit.id, entry.id);
            // The counts in an index entry repeat what the kit document already says. Here they
            // are worked out again from the loaded kit, so a shipped kit whose commands, slices or
            // import modes change needs its index row changed with it. The casts are there because
            // QCOMPARE wants the same type on both sides.
            QCOMPARE(entry.commandCount, qint64(kit.commands.size()));
            QCOMPARE(entry.sliceCount, qint64(kit.slices.size()));
            QCOMPARE(entry.minimalCommandCount, qint64(kit.seedTemplateIdsForMode(LayoutKitImportMode::minimal).size()));
            QCOMPARE(entry.fullCommandCount, qint64(kit.seedTemplateIdsForMode(LayoutKitImportMode::full).size()));
        }
    }

    // The rows mark the edges of the id rule. Reserved names match whatever their case and with an
    // extension, so "Com1.json" is refused, but they must match in full: "console" passes, and so
    // does "COM0". A blank is refused at either end and accepted inside.
    void kitIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("empty") << "" << "Local kit id is required.";
        QTest::newRow("leading blank") << " a" << "Invalid local kit id (whitespace): \" a\"";
        QTest::newRow("trailing blank") << "a " << "Invalid local kit id (whitespace): \"a \"";
        // A kit with such an id could be saved and then never seen, since the listing skips names
        // with a leading dot.
        QTest::newRow(".kit") << ".kit" << "Invalid local kit id: .kit";
        QTest::newRow("a/b") << "a/b" << "Invalid local kit id: a/b";
        QTest::newRow("a\\b") << "a\\b" << "Invalid local kit id: a\\b";
        QTest::newRow("a:b") << "a:b" << "Invalid local kit id: a:b";
        QTest::newRow("../x") << "../x" << "Invalid local kit id: ../x";
        QTest::newRow("quote") << "a\"b" << "Invalid local kit id: a\"b";
        QTest::newRow("control") << QString("a\tb") << QString("Invalid local kit id: a\tb");
        QTest::newRow("con") << "con" << "Invalid local kit id (reserved name): con";
        QTest::newRow("Com1.json") << "Com1.json" << "Invalid local kit id (reserved name): Com1.json";
        QTest::newRow("LPT9") << "LPT9" << "Invalid local kit id (reserved name): LPT9";
        QTest::newRow("inner blank") << "my kit" << "";
        QTest::newRow("console") << "console" << "";
        QTest::newRow("COM0") << "COM0" << "";
    }
    void kitIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, message);
        try {
            LayoutKitLocalPaths::validateKitId(id);
            // Reached only if the id was accepted, and then the expected message must be empty.
            // For a row that expects a refusal, this comparison is what fails when no exception
            // comes.
            QCOMPARE(QString(), message);
        } catch (const LayoutFormatError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void localUris()
    {
        QCOMPARE(LayoutKitLocalPaths::assetUriFor("k"), QString("local://k"));
        QVERIFY(LayoutKitLocalPaths::isLocalAsset("local://k"));
        // The prefix alone does not make an asset local: an id must follow it, and that id may
        // hold neither kind of slash.
        QVERIFY(!LayoutKitLocalPaths::isLocalAsset("local://"));
        QVERIFY(!LayoutKitLocalPaths::isLocalAsset("local://a/b"));
        QVERIFY(!LayoutKitLocalPaths::isLocalAsset("local://a\\b"));
        QCOMPARE(LayoutKitLocalPaths::kitIdFromAsset("local://k"), QString("k"));
        // A built-in path gives no id at all rather than an empty one, which is how a caller can
        // tell the two kinds of asset apart.
        QVERIFY(!LayoutKitLocalPaths::kitIdFromAsset("source/json/k.json"));
        // A malformed local URI is read as a built-in path, and no data file has it.
        LayoutKitCatalogRepository catalog(*m_paths);
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(catalog.loadKit(QStringLiteral("local://a/b"))));
    }

    // Puts one file of each kind side by side. The dot file, the text file and the folder named
    // like a kit are passed over and stay as they are; "broken.json" cannot be parsed and
    // "lights.json" holds the id "light", so both are renamed to end in ".bad" and reported as
    // dropped.
    void listingSkipsAndQuarantines()
    {
        const QString folder = localFolder();
        kitWriteFile(folder + "/.hidden.json", kitDocumentText(".hidden").toUtf8());
        kitWriteFile(folder + "/notes.txt", "notes");
        QDir().mkpath(folder + "/sub.json");
        kitWriteFile(folder + "/c.json", kitDocumentText("c").toUtf8());
        kitWriteFile(folder + "/b.json", kitDocumentText("b").toUtf8());
        kitWriteFile(folder + "/lights.json", kitDocumentText("light").toUtf8());
        kitWriteFile(folder + "/lights.json.bad", "older");
        kitWriteFile(folder + "/broken.json", "{");
        LayoutKitLocalStore store(*m_paths);
        const LayoutKitLocalListResult listed = waitTask(store.listEntries());
        // "c.json" was written before "b.json", so this order comes from the listing and not from
        // the order of writing.
        QCOMPARE(kitIdsOf(listed.entries), (QStringList{"b", "c"}));
        QCOMPARE(kitDropIds(listed.dropped), (QStringList{"broken", "lights"}));
        // The earlier "older" text is gone: a newly quarantined file replaces a former one of the
        // same name.
        QCOMPARE(kitReadBytes(folder + "/lights.json.bad"), kitDocumentText("light").toUtf8());
        QCOMPARE(kitNamesIn(folder), (QStringList{".hidden.json", "b.json", "broken.json.bad", "c.json", "lights.json.bad",
                                               "notes.txt", "sub.json"}));
        const LayoutKitIndexEntry &row = listed.entries[0];
        QCOMPARE(row.asset, QString("local://b"));
        QCOMPARE(row.category, QString("local"));
        QCOMPARE(row.source, QString("local"));
        // No index describes a local kit, so its counts have to come from the document itself.
        QCOMPARE(row.commandCount, 2);
        QCOMPARE(row.sliceCount, 1);
        QCOMPARE(row.minimalCommandCount, 2);
        QVERIFY(!row.vendor && !row.kitVersion);
    }

    // Loading one kit applies the same check of id against file name as the listing does. The
    // wrong file is quarantined by the load itself, and the message gives both the id asked for
    // and the reason.
    void loadingLocalKits()
    {
        const QString folder = localFolder();
        kitWriteFile(folder + "/good.json", kitDocumentText("good").toUtf8());
        kitWriteFile(folder + "/other.json", kitDocumentText("not_other").toUtf8());
        LayoutKitLocalStore store(*m_paths);
        QCOMPARE(waitTask(store.loadKit(QStringLiteral("good"))).id, QString("good"));
        try {
            waitTask(store.loadKit(QStringLiteral("other")));
            // Without this line a load that wrongly succeeded would skip the handler and the test
            // would pass.
            QFAIL("no error");
        } catch (const LayoutKitValidationException &e) {
            QCOMPARE(e.message(), QString("Local kit \"other\" was invalid and was quarantined: Kit id \"not_other\" "
                                          "does not match file \"other.json\"."));
        }
        QVERIFY(QFile::exists(folder + "/other.json.bad"));
        // A kit with no file has nothing to quarantine, so the message says "could not be loaded"
        // instead. Only its beginning is compared.
        try {
            waitTask(store.loadKit(QStringLiteral("gone")));
            QFAIL("no error");
        } catch (const LayoutKitValidationException &e) {
            QVERIFY(e.message().startsWith("Local kit \"gone\" could not be loaded: Local kit not found"));
        }
    }

    // The texts are not kit documents: save() stores what it is given, and loadRaw() returns it
    // unparsed. The accented letter shows that text outside ASCII survives the way to disk and
    // back.
    void saveReplacesAndLeavesNoTemporary()
    {
        LayoutKitLocalStore store(*m_paths);
        waitTask(store.save(QStringLiteral("k"), QStringLiteral("first")));
        waitTask(store.save(QStringLiteral("k"), QStringLiteral("second é")));
        // Compares the whole folder, hidden names included, so a temporary or backup left by
        // either save would show up here.
        QCOMPARE(kitNamesIn(localFolder()), QStringList{"k.json"});
        QCOMPARE(waitTask(store.loadRaw(QStringLiteral("k"))), QString("second é"));
        QVERIFY(waitTask(store.exists(QStringLiteral("k"))));
        waitTask(store.remove(QStringLiteral("k")));
        QVERIFY(!waitTask(store.exists(QStringLiteral("k"))));
        waitTask(store.remove(QStringLiteral("k"))); // nothing to delete is no error
    }

    // A save of an earlier version wrote the new text to its temporary, moved
    // the old kit to its backup and renamed the temporary in; stopped between
    // the last two, it left both and no kit: the listing finds the kit again,
    // from that save's backup. A backup without its save's temporary is one
    // the save left beside a kit the user may have deleted since: it stays
    // out. A kit in place keeps its file.
    void kitLeftAsABackupIsListedAgain_data()
    {
        // The part before "=" is the file name, the part after it the title of the kit document
        // written into that file. The title is what later tells which of the files was listed.
        QTest::addColumn<QStringList>("leftOver"); // name=title
        QTest::addColumn<QString>("listedTitle");  // none: not listed
        // The number in both names is the same, and that is what marks them as the two halves of
        // one save. The backup is listed, not the new text in the temporary.
        QTest::newRow("moved aside, new text written")
            << QStringList{".k.1700000000000002.json.bak=Before", ".k.1700000000000002.json.tmp=After"} << "Before";
        // The backup ending in 1 has no temporary with its number and is passed over; the one
        // ending in 2 has, so "Before" is listed and not "Older".
        QTest::newRow("an older backup beside it")
            << QStringList{".k.1700000000000001.json.bak=Older", ".k.1700000000000002.json.bak=Before",
                           ".k.1700000000000002.json.tmp=After"}
            << "Before";
        QTest::newRow("kit in place")
            << QStringList{".k.1700000000000002.json.bak=Before", ".k.1700000000000002.json.tmp=After", "k.json=After"}
            << "After";
        QTest::newRow("a backup alone") << QStringList{".k.1700000000000002.json.bak=Before"} << QString();
        // Here the numbers end in 2 and 3. A temporary is present, but not the one of this
        // backup's save, so the kit stays out.
        QTest::newRow("a backup beside another save's temporary")
            << QStringList{".k.1700000000000002.json.bak=Before", ".k.1700000000000003.json.tmp=After"} << QString();
    }
    void kitLeftAsABackupIsListedAgain()
    {
        QFETCH(QStringList, leftOver);
        QFETCH(QString, listedTitle);
        const QString folder = localFolder();
        // Every leftover holds a valid document for "k", so only its name can decide whether it is
        // used.
        for (const QString &file : std::as_const(leftOver))
            kitWriteFile(folder + u'/' + file.section(u'=', 0, 0), kitDocumentText("k", file.section(u'=', 1)).toUtf8());
        LayoutKitLocalStore store(*m_paths);
        const LayoutKitLocalListResult listed = waitTask(store.listEntries());
        // Leftovers that are not used are passed over silently and not reported as dropped kits.
        QVERIFY(listed.dropped.isEmpty());
        if (listedTitle.isEmpty()) {
            QCOMPARE(kitIdsOf(listed.entries), QStringList());
            return;
        }
        QCOMPARE(kitIdsOf(listed.entries), QStringList{"k"});
        QCOMPARE(listed.entries.first().title, listedTitle);
        // Loading by id after the listing has to reach the same text, so a kit that was found
        // again can be opened and not merely shown.
        QCOMPARE(waitTask(store.loadKit(QStringLiteral("k"))).title, listedTitle);
    }

    // A kit the user deletes stays deleted: with it go its backups and the
    // temporaries of every form its writers leave (a whole-file write killed
    // part way, an earlier version's save), so that no listing takes one for
    // the kit again; another kit's files stay.
    void deletedKitStaysDeleted_data()
    {
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<bool>("all"); // "Delete all" rather than the kit alone
        const QStringList left{".k.1700000000000002.json.bak", ".k.1700000000000002.json.tmp",
                               "k.json.tmp.1x2y3z", "k.json.tmp", "k.json.bak"};
        // One row for each name, so that a failure says which form of leftover survived; the last
        // row puts them all in the folder at once.
        for (const QString &name : left)
            QTest::addRow("%s, the kit deleted", qPrintable(name)) << QStringList{name} << false;
        QTest::newRow("every form, all deleted") << left << true;
    }
    void deletedKitStaysDeleted()
    {
        QFETCH(QStringList, beside);
        QFETCH(bool, all);
        const QString folder = localFolder();
        LayoutKitLocalStore store(*m_paths);
        // The kit is saved before the leftovers are written, so that they are still there at the
        // deletion whatever the save itself clears away.
        waitTask(store.save(QStringLiteral("k"), kitDocumentText("k", QStringLiteral("Now"))));
        for (const QString &name : std::as_const(beside))
            kitWriteFile(folder + u'/' + name, kitDocumentText("k", QStringLiteral("Before")).toUtf8());
        // "k2" is left as a backup with its matching temporary, the state in which a listing finds
        // a kit again. Its name also starts with "k", so a deletion that matched names too loosely
        // would take it along.
        kitWriteFile(folder + "/.k2.1700000000000002.json.bak", kitDocumentText("k2", QStringLiteral("Other")).toUtf8());
        kitWriteFile(folder + "/.k2.1700000000000002.json.tmp", kitDocumentText("k2", QStringLiteral("Other")).toUtf8());
        if (all)
            waitTask(store.removeAll());
        else
            waitTask(store.remove(QStringLiteral("k")));
        // Listed twice because a listing can itself bring a kit back from its backup; "k" must not
        // turn up the second time either.
        for (int listing = 0; listing < 2; ++listing)
            QCOMPARE(kitIdsOf(waitTask(store.listEntries()).entries), all ? QStringList() : QStringList{"k2"});
        QVERIFY(!waitTask(store.exists(QStringLiteral("k"))));
        // The pattern wants a dot straight after "k": it matches "k.json" and
        // ".k.1700000000000002.json.bak", but not the files of "k2".
        QCOMPARE(kitNamesIn(folder).filter(QRegularExpression(QStringLiteral("^\\.?k\\."))), QStringList());
    }

    // Each of the three ways to change the folder must report that it failed, and the old kit must
    // come through them unharmed.
    void refusedSaveKeepsTheOldKit()
    {
        LayoutKitLocalStore store(*m_paths);
        waitTask(store.save(QStringLiteral("k"), QStringLiteral("old")));
        {
            const test::ReadOnlyFolder readOnly(localFolder());
            QVERIFY(readOnly.ok());
            QVERIFY(!kitFailureOf(store.save(QStringLiteral("k"), QStringLiteral("new"))).isEmpty());
            QVERIFY(!kitFailureOf(store.remove(QStringLiteral("k"))).isEmpty());
            // Deleting everything counts the files it could not remove; "k.json" is the only one
            // here, hence the 1.
            QCOMPARE(kitFailureOf(store.removeAll()), QString("1 local kit file(s) could not be deleted"));
        }
        // The failed save must not leave a half-written file beside the old kit either.
        QCOMPARE(kitNamesIn(localFolder()), QStringList{"k.json"});
        QCOMPARE(kitReadBytes(localFolder() + "/k.json"), QByteArray("old"));
    }

    // The last id differs from the existing kit "good" by its trailing blank alone, so trimming
    // the id instead of refusing it would hit that kit.
    void refusedIdsTouchNoFile_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("../x") << "../x";
        QTest::newRow("con") << "con";
        QTest::newRow("Com1.json") << "Com1.json";
        QTest::newRow("trailing blank") << "good ";
    }
    void refusedIdsTouchNoFile()
    {
        QFETCH(QString, id);
        const QString folder = localFolder();
        kitWriteFile(folder + "/good.json", kitDocumentText("good").toUtf8());
        // Joined to the local folder without a check, the id "../x" would lead to exactly this
        // file.
        kitWriteFile(m_paths->documents() + "/layout_kits/x.json", kitDocumentText("x").toUtf8());
        const QStringList before = kitNamesIn(folder);
        LayoutKitLocalStore store(*m_paths);
        // Save, delete, existence check, raw read and load are tried in turn, since each turns an
        // id into a path. The refusal has to name the id.
        QVERIFY(kitFailureOf(store.save(id, QStringLiteral("{}"))).contains(id));
        QVERIFY(!kitFailureOf(store.remove(id)).isEmpty());
        QVERIFY(!kitFailureOf(kitAskExists(store, id)).isEmpty());
        QVERIFY(!kitFailureOf(kitAskRaw(store, id)).isEmpty());
        // loadKit reports a refused id with the same exception type as a kit that is broken or not
        // there.
        QVERIFY_THROWS_EXCEPTION(LayoutKitValidationException, waitTask(store.loadKit(id)));
        QCOMPARE(kitNamesIn(folder), before);
        QVERIFY(QFile::exists(m_paths->documents() + "/layout_kits/x.json"));
    }

    // The files hold just "x", so what goes is decided by name: the kit, its temporary and its
    // backup. The quarantined file and the foreign one stay.
    void deleteAllKeepsQuarantined()
    {
        const QString folder = localFolder();
        for (const char *name : {"a.json", ".a.123.json.tmp", ".a.123.json.bak", "a.json.bad", "notes.txt"})
            kitWriteFile(folder + u'/' + QString::fromLatin1(name), "x");
        LayoutKitLocalStore store(*m_paths);
        waitTask(store.removeAll());
        QCOMPARE(kitNamesIn(folder), (QStringList{"a.json.bad", "notes.txt"}));
    }

    void builtInIdShadowsALocalKit()
    {
        // The index row is enough to claim the id "lights"; no kit file is written for its asset,
        // and loading the index does not need one.
        kitWriteFile(kitData(QStringLiteral("index.json")), R"([{"id": "lights", "asset": "source/json/-2_layout_kits/lights.json"}])");
        kitWriteFile(localFolder() + "/lights.json", kitDocumentText("lights", "Mine").toUtf8());
        kitWriteFile(localFolder() + "/mine.json", kitDocumentText("mine").toUtf8());
        LayoutKitCatalogRepository catalog(*m_paths);
        const LayoutKitCatalogIndexResult first = waitTask(catalog.loadIndex());
        QCOMPARE(kitIdsOf(first.entries), (QStringList{"lights", "mine"}));
        QCOMPARE(kitDropIds(first.dropped), QStringList{"lights"});
        // Set aside, not deleted: what the user pasted is still there.
        QCOMPARE(kitReadBytes(localFolder() + "/lights.json.bad"), kitDocumentText("lights", "Mine").toUtf8());
        QVERIFY(!QFile::exists(localFolder() + "/lights.json"));
        // The first load has moved the clashing file out of the way, so the second finds nothing
        // to drop and gives the same ids.
        const LayoutKitCatalogIndexResult second = waitTask(catalog.loadIndex());
        QVERIFY(second.dropped.isEmpty());
        QCOMPARE(kitIdsOf(second.entries), (QStringList{"lights", "mine"}));
        QCOMPARE(waitTask(catalog.loadKit(QStringLiteral("local://mine"))).id, QString("mine"));
    }

    void uniqueLocalIds()
    {
        kitWriteFile(kitData(QStringLiteral("index.json")), R"([{"id": "lights", "asset": "x"}, {"id": "mine_1", "asset": "y"}])");
        LayoutKitCatalogRepository catalog(*m_paths);
        QVERIFY(waitTask(catalog.isBundledKitId(QStringLiteral("lights"))));
        QVERIFY(!waitTask(catalog.isBundledKitId(QStringLiteral("mine"))));
        // A taken id gets a numbered suffix starting at 1, while a free one, as on the next line,
        // comes back unchanged.
        QCOMPARE(waitTask(catalog.allocateUniqueLocalId(QStringLiteral("lights"))), QString("lights_1"));
        QCOMPARE(waitTask(catalog.allocateUniqueLocalId(QStringLiteral("fresh"))), QString("fresh"));
        waitTask(catalog.saveLocalKit(QStringLiteral("mine"), kitDocumentText("mine")));
        QVERIFY(waitTask(catalog.localKitExists(QStringLiteral("mine"))));
        // mine is taken locally and mine_1 by a built-in kit.
        QCOMPARE(waitTask(catalog.allocateUniqueLocalId(QStringLiteral("mine"))), QString("mine_2"));
        // An id that breaks the rules is refused and not altered into a valid one.
        QVERIFY_THROWS_EXCEPTION(LayoutFormatError, waitTask(catalog.allocateUniqueLocalId(QStringLiteral("a/b"))));
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc file has to be included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLayoutKitStorage)
#include "tst_layout_kit_storage.moc"
