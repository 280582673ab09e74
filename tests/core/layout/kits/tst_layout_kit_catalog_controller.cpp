// The catalog screen's flows on the shipped kits and a temporary documents
// folder: browsing and filters, pasting, deleting and opening kits.
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/kits/layout_kit_catalog_controller.h"
#include "core/layout/model/layout_errors.h"
#include "layout_kit_test_data.h"
#include "platform/app_paths.h"
#include "support/read_only_folder.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::waitTask;

namespace {

QCoro::Task<bool> catalogAnswer(bool yes, std::shared_ptr<int> asked)
{
    // Counts the questions through a shared pointer, so the coroutine and the test look at the
    // same number.
    ++*asked;
    co_return yes;
}

QStringList catalogMessages(const QSignalSpy &spy)
{
    // The text is the first argument of each recorded signal, and the order of the list is the
    // order of the signals.
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts.append(call.first().toString());
    return texts;
}

} // namespace

// Each test starts in a sandbox of its own with one device whose layout is open as a document.
// Tests put kit files in the local folder first, then build a controller with catalog() and load
// its index. They judge the outcome by the recorded messages, the files on disk and the document.
class TestLayoutKitCatalogController : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Opened through the sandbox's context, so it has to be released before the sandbox is.
    std::shared_ptr<LayoutDocument> m_document;
    std::shared_ptr<int> m_asked;
    // The answer given to each question. It is not set back between tests, so a test that expects
    // a question has to set it.
    bool m_yes = false;

    AppContext &context() { return m_sandbox->context(); }
    QString localFolder() { return context().paths().documents() + QStringLiteral("/layout_kits/local"); }

    std::unique_ptr<LayoutKitCatalogController> catalog(std::optional<QString> seedPageId = std::nullopt)
    {
        LayoutKitCatalogController::Questions questions;
        // Reads m_yes when a question is asked and not when the controller is built, so a test can
        // say no first and yes later with the same controller.
        const auto ask = [this](QString, QString) { return catalogAnswer(m_yes, m_asked); };
        questions.replaceLocalKit = ask;
        questions.deleteLocalKit = ask;
        // This question comes without arguments and so needs a lambda of its own.
        questions.clearAllLocalKits = [this] { return catalogAnswer(m_yes, m_asked); };
        auto controller = std::make_unique<LayoutKitCatalogController>(
            context().paths(), m_document, QStringLiteral("10.0.0.7"), QStringLiteral("p1"), seedPageId, questions);
        return controller;
    }

    void writeLocal(const QString &name, const QString &text)
    {
        // The folder is not there until the first local kit is written.
        QDir().mkpath(localFolder());
        QFile file(localFolder() + u'/' + name);
        // In a helper, QVERIFY marks the test as failed but returns from the helper alone; the
        // test itself runs on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_asked = std::make_shared<int>(0);
        // The tables have to exist before the device is inserted further down.
        waitTask(context().devices().initDatabase());
        context().layouts().setTimer(std::make_unique<test::TestClockTimer>());
        LayoutModel layout = LayoutModel::empty();
        // A fixed id, because the controller is built for page "p1" and the seed test looks the
        // page up by it.
        layout.pages.first()->id = QStringLiteral("p1");
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        record.layoutData = jsonEncode(layout.toJson());
        // The id to open is taken from the record that the insert hands back, not from the -1 the
        // record was made with.
        const qint64 id = waitTask(context().devices().insertDevices({record})).first().id.get();
        m_document = context().layoutDocuments().open(id);
    }
    void cleanup()
    {
        // Files in a folder without write permission cannot be deleted, so the owner gets full
        // rights back before the sandbox goes. When no local kit was written there is no such
        // folder, and the call just returns false.
        QFile::setPermissions(localFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_document.reset();
        m_sandbox.reset();
    }

    void browseAndFilter()
    {
        const auto controller = catalog();
        // A controller counts as loading from the moment it is built, before loadIndex has been
        // called.
        QVERIFY(controller->loading());
        waitTask(controller->loadIndex());
        QVERIFY(!controller->loading());
        const qsizetype loaded = controller->entries().size();
        QVERIFY(loaded >= 2);
        // Both places take the same number: with 12 kits and no filter the text is "12 of 12".
        QCOMPARE(controller->countText(), QStringLiteral("%1 of %1").arg(loaded));
        QVERIFY(controller->presentCategories().contains("Demo"));
        QVERIFY(!controller->groups().isEmpty());
        QVERIFY(controller->vendors().contains("Kelzo"));

        // The loop would also pass on an empty list, so the check after it makes sure that the
        // filter left some rows.
        controller->vendor = QStringLiteral("Generic");
        for (const LayoutKitIndexEntry &row : controller->shownRows())
            QCOMPARE(row.vendor, QString("Generic"));
        QVERIFY(!controller->shownRows().isEmpty());

        // The vendor is cleared first so that the empty list below is due to the source filter
        // alone. The sandbox starts without local kits.
        controller->vendor.reset();
        controller->source = QStringLiteral("local");
        QVERIFY(controller->shownRows().isEmpty());
        QVERIFY(controller->showsNoLocalKits());
        // Source and search are now both set, so getting the full count back shows that clearing
        // resets more than one filter.
        controller->search = QStringLiteral("zzz");
        controller->clearFilters();
        QCOMPARE(controller->shownRows().size(), loaded);
        QVERIFY(controller->search.isEmpty());
    }

    void droppedKitsAreToldOnlyAtStart()
    {
        // An opening brace alone is not valid JSON. The message names the kit by its file name
        // without the suffix.
        writeLocal(QStringLiteral("broken.json"), QStringLiteral("{"));
        const auto controller = catalog();
        QSignalSpy messages(controller.get(), &LayoutKitCatalogController::message);
        waitTask(controller->loadIndex());
        QCOMPARE(catalogMessages(messages), QStringList{"Removed invalid local kit \"broken\""});
        // Valid JSON this time, but an array and not a kit object.
        writeLocal(QStringLiteral("again.json"), QStringLiteral("[]"));
        // A reload: the count stays at the one message from the first load, so nothing is said
        // about the second file.
        waitTask(controller->loadIndex(true));
        QCOMPARE(messages.size(), 1);
    }

    void pasteRefusesAnArray()
    {
        const auto controller = catalog();
        waitTask(controller->loadIndex());
        // Caught by hand because the wording matters here; the macro used below checks just the
        // type of the exception.
        try {
            waitTask(controller->pasteApply(QStringLiteral("[1, 2]")));
            QFAIL("no error");
        } catch (const LayoutFormatError &e) {
            QCOMPARE(e.message(), QString("Kit JSON must be an object."));
        }
        // Being an object is not enough: one with nothing but the marker field is refused as well.
        QVERIFY_THROWS_EXCEPTION(KelzoException, waitTask(controller->pasteApply(QStringLiteral("{\"kelzoLayoutKit\": 1}"))));
    }

    void pasteWithABuiltInId()
    {
        const auto controller = catalog();
        waitTask(controller->loadIndex());
        QSignalSpy messages(controller.get(), &LayoutKitCatalogController::message);
        Json kit = test::validKitJson();
        // This id belongs to a shipped kit, so the pasted one has to be saved under another.
        kit["id"] = "demo_panel";
        kit["folder"] = {{"name", "Demo"}};
        waitTask(controller->pasteApply(toJsonText(kit)));
        waitTask(controller->finishPaste());
        QCOMPARE(catalogMessages(messages), QStringList{"Built-in id \"demo_panel\" is reserved; saved as \"demo_panel_1\""});
        // Moving to a free id overwrites nothing, so the user is not asked.
        QCOMPARE(*m_asked, 0);
        QVERIFY(controller->hasLocalKits());
        QFile saved(localFolder() + "/demo_panel_1.json");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const Json stored = Json::parse(saved.readAll().toStdString());
        QCOMPARE(stored["id"], Json("demo_panel_1"));
        // The folder's name changes together with the id: "Demo" was sent and "demo_panel_1" is
        // stored.
        QCOMPARE(stored["folder"]["name"], Json("demo_panel_1"));
    }

    void pasteOverALocalKit_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("keep existing") << false;
        QTest::newRow("replace") << true;
    }
    void pasteOverALocalKit()
    {
        QFETCH(bool, replace);
        // Written before the index is loaded, so the controller already knows the kit when the
        // paste arrives with the same id.
        writeLocal(QStringLiteral("mine.json"), test::kitDocumentText("mine", "Old"));
        const auto controller = catalog();
        waitTask(controller->loadIndex());
        QSignalSpy messages(controller.get(), &LayoutKitCatalogController::message);
        // Both spies are made after the first load, so the signals of that load are not counted.
        QSignalSpy redraws(controller.get(), &LayoutKitCatalogController::changed);
        m_yes = replace;
        waitTask(controller->pasteApply(test::kitDocumentText("mine", "New")));
        waitTask(controller->finishPaste());
        QCOMPARE(*m_asked, 1);
        QFile file(localFolder() + "/mine.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json stored = Json::parse(file.readAll().toStdString());
        QCOMPARE(stored["title"], Json(replace ? "New" : "Old"));
        // Keeping the old kit is the user's own choice and passes without a message.
        QCOMPARE(catalogMessages(messages), replace ? QStringList{"Local kit replaced"} : QStringList());
        if (!replace)
            QCOMPARE(redraws.size(), 0); // no reload
    }

    void deleteALocalKit()
    {
        writeLocal(QStringLiteral("mine.json"), test::kitDocumentText("mine"));
        const auto controller = catalog();
        waitTask(controller->loadIndex());
        QSignalSpy messages(controller.get(), &LayoutKitCatalogController::message);
        // A copy and not a reference: the row is used for two deletes, and the list it comes from
        // can be replaced in between.
        const LayoutKitIndexEntry row = *std::find_if(controller->entries().begin(), controller->entries().end(),
                                                      [](const LayoutKitIndexEntry &e) { return e.id == u"mine"; });
        // Saying no leaves the file in place and is not reported; the same row is then deleted
        // with a yes.
        m_yes = false;
        waitTask(controller->deleteLocalKit(row));
        QVERIFY(QFile::exists(localFolder() + "/mine.json"));
        QVERIFY(messages.isEmpty());
        m_yes = true;
        waitTask(controller->deleteLocalKit(row));
        QCOMPARE(catalogMessages(messages), QStringList{"Deleted local kit \"mine\""});
        QVERIFY(!controller->hasLocalKits());
    }

    void refusedDeleteIsTold()
    {
        writeLocal(QStringLiteral("mine.json"), test::kitDocumentText("mine"));
        const auto controller = catalog();
        waitTask(controller->loadIndex());
        QSignalSpy messages(controller.get(), &LayoutKitCatalogController::message);
        // Locked after the kit is written and indexed. The file can still be read, but taking it
        // out of the folder is refused.
        const test::ReadOnlyFolder readOnly(localFolder());
        QVERIFY(readOnly.ok());
        m_yes = true;
        // The local kit comes last in the list, after the shipped ones.
        waitTask(controller->deleteLocalKit(controller->entries().last()));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().first().toString().startsWith("Could not delete local kit: "));
        // A kit whose file could not be deleted stays in the list, so the screen goes on matching
        // the folder.
        QVERIFY(controller->hasLocalKits());
        // The answer is still yes, so this gets past its question and fails at the locked folder
        // as well, with a text of its own.
        waitTask(controller->clearAllLocalKits());
        QVERIFY(messages.last().first().toString().startsWith("Could not clear local kits: "));
    }

    void openInSeedMode()
    {
        // Naming an existing page turns on seed mode, where opening a kit also places its
        // components on that page.
        const auto controller = catalog(QStringLiteral("p1"));
        waitTask(controller->loadIndex());
        const LayoutKitIndexEntry demo = *std::find_if(controller->entries().begin(), controller->entries().end(),
                                                       [](const LayoutKitIndexEntry &e) { return e.id == u"demo_panel"; });
        const std::optional<LayoutKitSelectionSyncResult> result = waitTask(controller->openKit(demo));
        QVERIFY(result);
        QVERIFY(result->placedOnPage);
        QCOMPARE(result->placedComponents, 5);
        // The page was empty before, so its count equals the number of components the kit placed.
        QCOMPARE(m_document->layout().getPageById("p1")->components.size(), 5);
        QVERIFY(controller->membershipIds().contains("demo_panel"));
        QVERIFY(!controller->busy());

        // The layout has no page with this id. The row from the first controller can be used again
        // because it describes the same shipped kit.
        const auto unknown = catalog(QStringLiteral("gone"));
        waitTask(unknown->loadIndex());
        QSignalSpy messages(unknown.get(), &LayoutKitCatalogController::message);
        // Failure is told by an empty result and a message, with no exception reaching the caller.
        QVERIFY(!waitTask(unknown->openKit(demo)));
        QCOMPARE(catalogMessages(messages), QStringList{"Could not open kit: Unknown page \"gone\" for kit seed"});
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitCatalogController)
#include "tst_layout_kit_catalog_controller.moc"
