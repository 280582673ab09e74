// The page-template catalog over a data folder of its own: the index and
// its fallback to the built-ins, entry defaults, template files and their
// fallbacks, asset paths that may not be read, the caches, the unknown id.
#include "core/common/json.h"
#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/design/templates/page_template_catalog_repository.h"
#include "core/layout/model/layout_errors.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Creates the folders on the way and replaces a file already there. A failed QVERIFY leaves only
// this helper, so the calling test runs on with the failure recorded. The file is closed when it
// goes out of scope, so the text is on disk before a repository reads it.
void writeRepositoryFile(const QString &root, const QString &path, const QByteArray &text)
{
    const QString full = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Reduces entries to their ids in index order, so comparing two lists checks the order as well as
// the content.
QStringList repositoryIds(const QList<PageTemplateIndexEntry> &entries)
{
    QStringList ids;
    for (const PageTemplateIndexEntry &entry : entries)
        ids << entry.id;
    return ids;
}

// A template file whose page is named "From file". The built-in page for the same id is named
// "NVR", so the page name alone tells a test which of the two was loaded.
QByteArray templateFile(const QString &id, const QString &title)
{
    Json object = {{"id", id}, {"title", title}};
    object["page"] = OperationPage(QStringLiteral("pg"), QStringLiteral("From file")).toJson();
    return toJsonBytes(object);
}

const char kIndexPath[] = "source/json/-2_page_templates/index.json";

} // namespace

// Each test has a root folder of its own and a new repository reading from it, so neither files
// nor cached entries pass from one test to the next.
class TestPageTemplateRepository : public QObject
{
    Q_OBJECT

private slots:
    void indexFallsBack_data()
    {
        QTest::addColumn<QByteArray>("index");
        // An empty array means that indexFallsBack writes no index at all, not that it writes an
        // empty one.
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not json") << QByteArray("{templates: [");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("templates not an array") << QByteArray(R"({"templates":"all"})");
        QTest::newRow("empty templates") << QByteArray(R"({"templates":[]})");
        // Entries that are not objects leave nothing usable, which has to end in the same fallback
        // as an empty list.
        QTest::newRow("only non-objects") << QByteArray(R"({"templates":[1,"a",null]})");
        // One bad entry gives up the whole index: "a" is readable, but the text in the size of "b"
        // brings back the built-in list, not a list with "a" alone.
        QTest::newRow("a string size") << QByteArray(R"({"templates":[{"id":"a"},{"id":"b","canvasWidth":"1180"}]})");
    }

    void indexFallsBack()
    {
        QFETCH(QByteArray, index);
        test::TestRoot root;
        if (!index.isEmpty())
            writeRepositoryFile(root.path(), QString::fromLatin1(kIndexPath), index);
        PageTemplateCatalogRepository repository(shippedFileReader(root.path()));
        QCOMPARE(repositoryIds(test::waitTask(repository.loadIndex())), repositoryIds(builtinPageTemplateIndex()));
    }

    // The first entry gives little more than its id, and the second gives values of unexpected
    // types. Both must be accepted with defaults or conversions, without the fallback to the
    // built-ins.
    void entryDefaults()
    {
        test::TestRoot root;
        writeRepositoryFile(root.path(), QString::fromLatin1(kIndexPath),
                            R"({"templates":[{"id":"bare","tags":[1,"x"]},{"id":"sized","canvasWidth":1180.6,)"
                            R"("canvasHeight":820.2,"assetPath":"source/json/-2_page_templates/sized.json","title":5}]})");
        PageTemplateCatalogRepository repository(shippedFileReader(root.path()));
        const QList<PageTemplateIndexEntry> entries = test::waitTask(repository.loadIndex());
        QCOMPARE(entries.size(), 2);
        // With no title given, the id serves as the title.
        QCOMPARE(entries[0].title, QStringLiteral("bare"));
        QCOMPARE(entries[0].category, QStringLiteral("general"));
        QCOMPARE(entries[0].dimensions(), QStringLiteral("1180\u00D7820"));
        // Tags that are not text are turned into text and kept, so the number 1 becomes "1".
        QCOMPARE(entries[0].tags, QStringList({"1", "x"}));
        QVERIFY(!entries[0].asset);
        // A missing asset leaves its key out of the JSON; it is not written as null or as an empty
        // string.
        QVERIFY(!entries[0].toJson().contains("asset"));
        QCOMPARE(entries[1].title, QStringLiteral("5"));
        // The fractions are cut off for display, not rounded: 1180.6 shows as 1180, where rounding
        // would give 1181.
        QCOMPARE(entries[1].dimensions(), QStringLiteral("1180\u00D7820"));
        // What is written back keeps the fractions that dimensions() hides. The path was read from
        // "assetPath" but is written as "asset", and the numeric title 5 has become text. The
        // comparison is of text, so the order of the keys counts too.
        QCOMPARE(toJsonText(entries[1].toJson()),
                 QStringLiteral(R"({"id":"sized","title":"5","description":"","designTargetId":"","canvasWidth":1180.6,)"
                                R"("canvasHeight":820.2,"tags":[],"category":"general",)"
                                R"("asset":"source/json/-2_page_templates/sized.json"})"));
    }

    // The expected page name shows the source: "From file" means the asset was read, "NVR" means
    // the built-in template took its place.
    void templates_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QString>("definitionId");
        const QString folder = QStringLiteral("source/json/-2_page_templates/");
        QTest::newRow("from its file") << folder + "nvr_ipad_air.json" << templateFile("nvr_ipad_air", "Mine")
                                       << "From file" << "nvr_ipad_air";
        // The id inside the file becomes the definition's id, although the template was asked for
        // under another one.
        QTest::newRow("another id in the file") << folder + "nvr_ipad_air.json" << templateFile("other", "Mine")
                                                << "From file" << "other";
        QTest::newRow("file without page") << folder + "nvr_ipad_air.json" << QByteArray(R"({"id":"nvr_ipad_air"})")
                                           << "NVR" << "nvr_ipad_air";
        QTest::newRow("file missing") << folder + "nowhere.json" << QByteArray() << "NVR" << "nvr_ipad_air";
        // The file does exist at this path and would load, so getting "NVR" shows that the path
        // was refused and not merely that nothing was found.
        QTest::newRow("outside the folder") << "source/json/nvr.json" << templateFile("nvr_ipad_air", "Mine") << "NVR"
                                            << "nvr_ipad_air";
        // The path begins with the template folder but resolves to source/json/nvr.json, so
        // comparing the beginning of the text would not be enough to refuse it. The file is
        // written there too.
        QTest::newRow("climbing out") << folder + "../nvr.json" << templateFile("nvr_ipad_air", "Mine") << "NVR"
                                      << "nvr_ipad_air";
        QTest::newRow("absolute") << "/tmp/nvr.json" << QByteArray() << "NVR" << "nvr_ipad_air";
    }

    void templates()
    {
        QFETCH(QString, asset);
        QFETCH(QByteArray, file);
        QFETCH(QString, pageName);
        QFETCH(QString, definitionId);
        test::TestRoot root;
        const Json index = {{"templates", Json::array({Json{{"id", "nvr_ipad_air"}, {"asset", asset}}})}};
        writeRepositoryFile(root.path(), QString::fromLatin1(kIndexPath), toJsonBytes(index));
        // QDir::filePath returns an absolute path unchanged, so writing such an asset would leave
        // the test's root folder. That row therefore writes nothing.
        if (!file.isEmpty() && !QDir::isAbsolutePath(asset))
            writeRepositoryFile(root.path(), asset, file);
        PageTemplateCatalogRepository repository(shippedFileReader(root.path()));
        const auto definition = test::waitTask(repository.loadTemplate(QStringLiteral("nvr_ipad_air")));
        QCOMPARE(definition->page->name, pageName);
        // In the row "another id in the file" this is "other", while the cache check below still
        // asks for "nvr_ipad_air": the cache key is the id asked for, not the id found.
        QCOMPARE(definition->id(), definitionId);
        // Cached under the asked id: the same object again.
        QCOMPARE(test::waitTask(repository.loadTemplate(QStringLiteral("nvr_ipad_air"))).get(), definition.get());
    }

    // The cached index stays whole after loads: a later template's file is
    // still read, and the index still lists every entry.
    void cacheKeepsTheIndex()
    {
        test::TestRoot root;
        const QString folder = QStringLiteral("source/json/-2_page_templates/");
        const Json index = {{"templates", Json::array({Json{{"id", "iptv_ipad_air"}, {"asset", folder + "iptv.json"}},
                                                        Json{{"id", "nvr_ipad_air"}, {"asset", folder + "nvr.json"}}})}};
        writeRepositoryFile(root.path(), QString::fromLatin1(kIndexPath), toJsonBytes(index));
        // Only the second template gets a file. Loading "iptv_ipad_air" first must fall back to
        // the built-in page, and that fallback must not keep the next load from reading nvr.json.
        writeRepositoryFile(root.path(), folder + "nvr.json", templateFile("nvr_ipad_air", "Mine"));
        PageTemplateCatalogRepository repository(shippedFileReader(root.path()));
        QCOMPARE(repositoryIds(test::waitTask(repository.loadIndex())), (QStringList{"iptv_ipad_air", "nvr_ipad_air"}));
        QCOMPARE(test::waitTask(repository.loadTemplate(QStringLiteral("iptv_ipad_air")))->page->name, QStringLiteral("IPTV"));
        QCOMPARE(test::waitTask(repository.loadTemplate(QStringLiteral("nvr_ipad_air")))->page->name,
                 QStringLiteral("From file"));
        QCOMPARE(repositoryIds(test::waitTask(repository.loadIndex())), (QStringList{"iptv_ipad_air", "nvr_ipad_air"}));
    }

    // With neither an index nor a template file in the folder, the built-in index and the built-in
    // template are enough for a load.
    void builtinWithoutFiles()
    {
        test::TestRoot root;
        PageTemplateCatalogRepository repository(shippedFileReader(root.path()));
        const auto definition = test::waitTask(repository.loadTemplate(QStringLiteral("iptv_ipad_air")));
        QCOMPARE(definition->entry.title, QStringLiteral("IPTV"));
    }

    void unknownId()
    {
        test::TestRoot root;
        PageTemplateCatalogRepository repository(shippedFileReader(root.path()));
        try {
            // The error thrown inside the task has to come out of waitTask here; if it does not,
            // QFAIL on the next line ends the test.
            test::waitTask(repository.loadTemplate(QStringLiteral("lobby_wall")));
            QFAIL("no error");
        } catch (const LayoutArgumentError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unknown page template \"lobby_wall\""));
        }
    }

    // Parsing alone throws for a missing page and names the template in the message. loadTemplate
    // does not pass this on for a known id: the row "file without page" in templates_data expects
    // the built-in page instead.
    void missingPageMessage()
    {
        try {
            PageTemplateDefinition::fromAssetJson(Json{{"id", "x"}});
            QFAIL("no error");
        } catch (const LayoutFormatError &error) {
            QCOMPARE(error.message(), QStringLiteral("page template x: missing page"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPageTemplateRepository)
#include "tst_page_template_repository.moc"
