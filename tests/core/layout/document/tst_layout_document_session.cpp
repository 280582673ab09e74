// The edit session of an open layout: what a discard returns to (the same
// baseline each time, the last saved state after a save), nothing when
// closed, and a discard whose snapshot cannot be read back, which changes
// nothing and says so.
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/common/value_helpers.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/button_component.h"
#include "support/layout_document_probe.h"
#include "support/quoted_json.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The ids p1, b1 and v1 are fixed here because the tests address the page, button and variable by
// them.
QString storedLayoutText()
{
    LayoutModel layout = LayoutModel::empty();
    layout.name = QStringLiteral("Hall");
    layout.pages.first()->id = QStringLiteral("p1");
    layout.pages.first()->name = QStringLiteral("Main");
    layout.pages.first()->components.append(
        std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral("On"), 0, 0, 10, 10));
    layout.variables.append(
        std::make_shared<LayoutVariable>(QStringLiteral("v1"), QStringLiteral("Level"), VariableType::number, Json(1)));
    layout.lastModifiedEpochMs = 1000;
    return jsonEncode(layout.toJson());
}

// The layout as JSON text without its stamp, which every change renews.
QString contents(const LayoutDocument &document)
{
    Json json = document.layout().toJson();
    json.erase("lastModifiedEpochMs");
    return toJsonText(json);
}

} // namespace

// Every test opens a layout device from a new sandbox, edits it and compares the contents before
// and after a discard. setEditing(true) opens the session and sets the baseline; a save moves that
// baseline to the saved state, and endSession drops it while the model keeps its edits.
class TestLayoutDocumentSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;

    AppContext &context() { return m_sandbox->context(); }

    // Goes through the store, so the document is read from saved text just as a real one is. The
    // id -1 is only a placeholder: the real id is taken from the record that insertDevices
    // returns.
    std::shared_ptr<LayoutDocument> openStored()
    {
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Panel"), 0, QStringLiteral("-2"));
        record.layoutData = storedLayoutText();
        const qint64 id = test::waitTask(context().devices().insertDevices({record})).first().id.get();
        return context().layoutDocuments().open(id);
    }

private Q_SLOTS:
    // The database has to be ready before openStored inserts a device. The test timer replaces the
    // real one, so a delayed save does not come due on its own and hasPendingSaves() gives a
    // steady answer.
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        test::waitTask(context().devices().initDatabase());
        context().layouts().setTimer(std::make_unique<test::TestClockTimer>());
    }
    void cleanup() { m_sandbox.reset(); }

    void twoDiscardsGiveTheSameBaseline()
    {
        const std::shared_ptr<LayoutDocument> document = openStored();
        document->setEditing(true);
        const QString baseline = contents(*document);

        // If the discard handed the baseline itself to the live model, the second edit below would
        // change the baseline as well, and the second discard would return to the wrong contents.
        // One round alone would not show that.
        QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("First edit")));
        QVERIFY(document->discard());
        QCOMPARE(contents(*document), baseline);
        QCOMPARE(document->session(), LayoutDocument::Session::clean);

        QVERIFY(document->setComponentGeometry(QStringLiteral("p1"), QStringLiteral("b1"), 50, 50, 20, 20));
        QVERIFY(document->discard());
        QCOMPARE(contents(*document), baseline);
        // Still open on the same baseline: a discard with nothing edited changes nothing.
        QVERIFY(document->discard());
        QCOMPARE(contents(*document), baseline);
        QCOMPARE(document->session(), LayoutDocument::Session::clean);
    }

    void closedSessionDiscardsNothing()
    {
        const std::shared_ptr<LayoutDocument> document = openStored();
        document->setEditing(true);
        QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("Kept")));
        // Closing the editor keeps the edits in the model, unsaved.
        document->endSession();
        QCOMPARE(document->session(), LayoutDocument::Session::closed);
        QSignalSpy changes(document.get(), &LayoutDocument::changed);
        // True here means only that nothing failed: there is no baseline to return to, so the edit
        // stays and no change is told.
        QVERIFY(document->discard());
        QCOMPARE(document->layout().pages.first()->name, QStringLiteral("Kept"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(document->session(), LayoutDocument::Session::closed);
    }

    void discardAfterSaveReturnsToTheSavedState()
    {
        const std::shared_ptr<LayoutDocument> document = openStored();
        document->setEditing(true);
        const QString first = contents(*document);
        QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("Saved")));
        QVERIFY(test::waitTask(document->save()));
        QCOMPARE(document->session(), LayoutDocument::Session::clean);
        const QString saved = contents(*document);
        // Makes sure the two states differ; otherwise a discard that still went back to the
        // opening baseline would pass the comparison below.
        QVERIFY(saved != first);

        QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("Unsaved")));
        QVERIFY(document->discard());
        QCOMPARE(contents(*document), saved);
        QCOMPARE(document->layout().pages.first()->name, QStringLiteral("Saved"));
    }

    // The rows fail at three successive stages: the text does not parse, it parses but is not an
    // object, and it is an object whose version and pages cannot be read.
    void unreadableSnapshotChangesNothing_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::newRow("not JSON") << test::q("{'version':");
        QTest::newRow("not an object") << test::q("[1,2]");
        QTest::newRow("no reader accepts it") << test::q("{'version':'x','pages':7}");
    }
    void unreadableSnapshotChangesNothing()
    {
        QFETCH(QString, snapshot);
        const std::shared_ptr<LayoutDocument> document = openStored();
        document->setEditing(true);
        QVERIFY(document->renamePage(QStringLiteral("p1"), QStringLiteral("Edited")));
        const QString edited = contents(*document);
        // Kept as a shared pointer so that the comparison after the discard is about the same
        // object. Equal contents in a rebuilt variable would not be enough, since listeners are
        // tied to the object.
        const std::shared_ptr<LayoutVariable> variable = document->layout().variables.first();
        // Must come after setEditing(true), which would otherwise put a readable snapshot in its
        // place.
        LayoutDocumentProbe::setSnapshot(*document, snapshot);

        // Both spies start after the rename, so what they count can come only from the failed
        // discard.
        QSignalSpy changes(document.get(), &LayoutDocument::changed);
        QSignalSpy sessions(document.get(), &LayoutDocument::sessionChanged);
        QVERIFY(!document->discard());
        QCOMPARE(contents(*document), edited);
        QCOMPARE(document->layout().variables.first(), variable);
        QVERIFY(document->isDirty());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(sessions.size(), 0);

        // The user keeps the edits: they save, and the variable still tells
        // the document of its values, which are saved as runtime state again.
        QVERIFY(test::waitTask(document->save()));
        // Values are saved as runtime state only outside editing, so editing ends first. The check
        // that nothing is pending comes before the new value, so the pending save below can only
        // be due to that value.
        document->setEditing(false);
        QVERIFY(!context().layouts().hasPendingSaves());
        document->variables().setVariableValue(QStringLiteral("v1"), Json(7));
        QVERIFY(context().layouts().hasPendingSaves());
    }
};

QTEST_GUILESS_MAIN(TestLayoutDocumentSession)
#include "tst_layout_document_session.moc"
