// Resizing a row group from the editor: the question before cells go, what
// Cancel, Escape and Remove leave in the open layout, a shape refused with a
// message, and a question whose screen or layout went away meanwhile.
#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_editor_services.h"
#include "core/layout/model/button_component.h"
#include "core/common/value_helpers.h"
#include "core/layout/model/text_component.h"
#include "support/sandbox.h"
#include "support/test_clock_timer.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/group_topology_apply.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Page "p1": buttons m0 … m4 at x 0, 110, … (100 × 40) in the row group "g",
// each with a variable of its own, and a text "t" alone in the group "gt".
QString topologyLayoutText()
{
    LayoutModel layout = LayoutModel::empty();
    const PagePtr page = layout.pages.first();
    // The empty layout already has one page. It gets a known id because the variables below and
    // the resize requests refer to it.
    page->id = QStringLiteral("p1");
    ButtonGroup row;
    row.id = QStringLiteral("g");
    row.name = QStringLiteral("Inputs");
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        // A width of 100 and a step of 110 leave gaps of 10. Growing the row has to continue this
        // spacing.
        auto button = std::make_shared<ButtonComponent>(id, QStringLiteral("Button %1").arg(i), 110.0 * i, 20, 100, 40);
        button->variableId = QStringLiteral("v_") + id;
        page->components.append(button);
        // Each variable carries the page's and the button's id, and the button names it in turn.
        // These links tell which variables go with a removed cell.
        layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v_") + id, id, VariableType::string,
                                                                 Json(""), QStringLiteral("p1"), id));
        row.componentIds << id;
    }
    // Runs after the loop, since it needs both the member ids and the placed components.
    row.storeOriginalLayouts(page->components);
    layout.addGroup(row);
    // Appended after the row, so the page's order is m0 to m4 and then t. Cells added later come
    // after t.
    page->components.append(
        std::make_shared<TextComponent>(QStringLiteral("t"), QStringLiteral("Title"), 0, 100, 200, 40));
    ButtonGroup texts;
    texts.id = QStringLiteral("gt");
    texts.componentIds = {QStringLiteral("t")};
    layout.addGroup(texts);
    // A fixed time keeps the text the same from run to run.
    layout.lastModifiedEpochMs = 1000;
    return jsonEncode(layout.toJson());
}

// The whole layout as text, so that comparing before and after shows a change anywhere in it.
QString layoutText(const LayoutDocument &document) { return toJsonText(document.layout().toJson()); }

QStringList memberIds(const LayoutDocument &document, const QString &groupId)
{
    // An unknown group gives an empty list, the same as a group without members.
    for (const ButtonGroup &group : document.layout().buttonGroups)
        if (group.id == groupId)
            return group.componentIds;
    return {};
}

QStringList pageIds(const LayoutDocument &document)
{
    // Keeps the page's component order, which the tests compare too.
    QStringList ids;
    for (const ComponentPtr &c : document.layout().getPageById(QStringLiteral("p1"))->components)
        ids << c->id;
    return ids;
}

// A request that gives only the number of cells and leaves the other two numbers unset.
GroupTopologyRequest rowOf(int cells) { return GroupTopologyRequest{QStringLiteral("g"), cells, std::nullopt, std::nullopt}; }

// The window as a person sees it with the question over it, centred as Qt
// places a dialog over its parent.
QString saveDialogOverWindow(QWidget *window, QDialog *dialog, const QString &name)
{
    test::settle(window);
    QPixmap shot = window->grab();
    // The dialog is a window of its own and is not part of the parent's grab, so it is grabbed
    // separately and painted on top.
    const QPixmap box = dialog->grab();
    {
        // The inner block ends the painter before the pixmap is saved.
        QPainter painter(&shot);
        painter.fillRect(shot.rect(), QColor(0, 0, 0, 110));
        painter.drawPixmap((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2, box);
    }
    // Uses the output folder from the environment, or the temporary folder when none is set.
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    shot.save(path);
    return path;
}

} // namespace

// Each test starts a resize against an open, editable document, answers or disturbs the question
// while the task is suspended, and then waits for the task's result. A true result means the
// layout was written; false means it was left alone, whether by choice, by refusal or because
// things had changed. The two counters record the callbacks, and a spy on the document counts its
// changes. The sandbox, document and screen are rebuilt for every row, but the controller and
// counters live on in this object, so init and cleanup must bring them back to a known state.
class TestLayoutGroupTopologyApply : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::shared_ptr<LayoutDocument> m_document;
    std::unique_ptr<QWidget> m_screen;
    EditModeController m_controller;
    int m_syncs = 0;
    int m_macroRebuilds = 0;

    AppContext &context() { return m_sandbox->context(); }
    GroupTopologyIds &ids() { return context().layoutEditor().topologyIds(); }

    // Starts the resize and hands back its task. QCoro tasks run at once up to their first
    // suspension, so when this returns the question is already up, if one is asked. The first
    // callback rebuilds macros and the second syncs; swapping them would swap the counters.
    QCoro::Task<bool> resize(GroupTopologyRequest request)
    {
        return applyGroupTopologyResizeInEditor(
            m_screen.get(), m_document.get(), QStringLiteral("p1"), &m_controller, std::move(request), ids(),
            [this] { ++m_macroRebuilds; }, [this] { ++m_syncs; });
    }

    // Finds the dialog by its object name among the shown windows, so it has to be called while
    // the task waits for an answer.
    QDialog *question() { return test::shownWindow<QDialog>(QStringLiteral("removeCellsDialog")); }

private Q_SLOTS:
    void init()
    {
        applyTheme(*qApp);
        m_sandbox = std::make_unique<test::Sandbox>();
        // The tables have to exist before the record is inserted below.
        test::waitTask(context().devices().initDatabase());
        // Puts the layouts on the test's clock before a document is opened.
        context().layouts().setTimer(std::make_unique<test::TestClockTimer>());
        const DeviceItem record = test::layoutRecord(-1, QStringLiteral("Hall"), topologyLayoutText());
        // The record is made with the id -1, and the database gives the real one, which is what
        // the document is opened by.
        const qint64 id = test::waitTask(context().devices().insertDevices({record})).first().id.get();
        m_document = context().layoutDocuments().open(id);
        m_document->beginSession();
        m_document->setEditing(true);
        m_screen = std::make_unique<QWidget>();
        m_screen->setObjectName(QStringLiteral("layoutEditorScreen"));
        auto *column = new QVBoxLayout(m_screen.get());
        column->addWidget(new QLabel(QStringLiteral("Layout editor"), m_screen.get()));
        m_screen->resize(800, 600);
        m_screen->show();
        // The question opens over this window, so it has to be on screen before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        m_controller.setEditMode(true);
        // The test object is shared by all rows, so counts from the row before are cleared.
        m_syncs = 0;
        m_macroRebuilds = 0;
    }
    void cleanup()
    {
        // Taken down in reverse: the controller leaves edit mode, then the screen goes, then the
        // document, and last the sandbox whose context served them.
        m_controller.setEditMode(false);
        m_screen.reset();
        m_document.reset();
        m_sandbox.reset();
    }

    void shrinkAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("remove") << "remove";
    }
    void shrinkAsks()
    {
        QFETCH(QString, answer);
        // Mixes cells that will go (m3, m4) with one that stays (m1), so the selection must be
        // trimmed and neither kept whole nor cleared.
        m_controller.selectMultiple({QStringLiteral("m4"), QStringLiteral("m1"), QStringLiteral("m3")});
        const QString before = layoutText(*m_document);
        // Holds on to the variable of m3, the fourth in the list, so that it can still be asked
        // whether it was disposed of after the layout has dropped it.
        const auto removedVariable = m_document->layout().variables[3];
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);

        // The task is now suspended on the question and nothing has been written yet. It finishes
        // further down, once a button or key has answered.
        QCoro::Task<bool> task = resize(rowOf(3));
        QDialog *dialog = question();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Remove cells?"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Remove cells?"));
        // Going from 5 cells to 3 removes 2, and the message has to state that number.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("This removes 2 cell(s) from the canvas and deletes their variables."));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->text(), QStringLiteral("Remove"));

        if (answer == QLatin1String("cancel")) {
            saveDialogOverWindow(m_screen.get(), dialog, QStringLiteral("layout_group_resize_remove_cells_800"));
            // The pictures are taken while the question is open, at both window sizes, and only
            // then is it cancelled.
            m_screen->resize(1920, 1080);
            saveDialogOverWindow(m_screen.get(), dialog, QStringLiteral("layout_group_resize_remove_cells_1920"));
            test::saveScreenshot(dialog, QStringLiteral("layout_group_resize_remove_cells_dialog"));
            test::click(dialog, QStringLiteral("cancelButton"));
        } else if (answer == QLatin1String("escape")) {
            // Closing with Escape must count as Cancel and not as consent.
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            test::click(dialog, QStringLiteral("okButton"));
        }
        const bool applied = test::waitTask(std::move(task));

        // After a refusal nothing may have moved: same text, no change signal, neither callback
        // called, and all three cells still selected.
        if (answer != QLatin1String("remove")) {
            QVERIFY(!applied);
            QCOMPARE(layoutText(*m_document), before);
            QCOMPARE(changes.size(), 0);
            QCOMPARE(m_syncs + m_macroRebuilds, 0);
            QCOMPARE(m_controller.selectedCount(), 3);
            return;
        }
        QVERIFY(applied);
        // Components, group and variables go in one change, so a listener never sees the group
        // without its cells' removal.
        QCOMPARE(changes.size(), 1);
        // The first emission's first argument, which says what was touched.
        const LayoutChange change = changes.first().first().value<LayoutChange>();
        QVERIFY(change.touches(LayoutChange::components) && change.touches(LayoutChange::groups));
        QCOMPARE(change.pageId, QStringLiteral("p1"));
        // The change names the variables that were deleted, not those that remain.
        QCOMPARE(change.variableIds, (QStringList{QStringLiteral("v_m3"), QStringLiteral("v_m4")}));
        QCOMPARE(pageIds(*m_document), (QStringList{"m0", "m1", "m2", "t"}));
        QCOMPARE(memberIds(*m_document, QStringLiteral("g")), (QStringList{"m0", "m1", "m2"}));
        QStringList variables;
        for (const auto &variable : m_document->layout().variables)
            variables << variable->id;
        QCOMPARE(variables, (QStringList{"v_m0", "v_m1", "v_m2"}));
        QVERIFY(removedVariable->disposed());
        QVERIFY(!m_document->variables().getVariable(QStringLiteral("v_m3")));
        // The ids of removed cells are taken out of the selection, leaving m1.
        QCOMPARE(m_controller.selectedComponentIds(), QStringList{QStringLiteral("m1")});
        QCOMPARE(m_syncs, 1);
        QCOMPARE(m_macroRebuilds, 1);
        // The resize changes the open document and leaves it with unsaved changes.
        QVERIFY(m_document->isDirty());
    }

    // Nothing is removed, so nothing is asked; the new cells get variables.
    void growWritesAtOnce()
    {
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        QVERIFY(test::waitTask(resize(rowOf(7))));
        // Two new cells with their variables still arrive as a single change.
        QCOMPARE(changes.size(), 1);
        const QStringList members = memberIds(*m_document, QStringLiteral("g"));
        QCOMPARE(members.size(), 7);
        for (int i = 5; i < 7; ++i) {
            // The five old members keep their places at the front, so indexes 5 and 6 are the new
            // ones. Their ids carry this marker from the id source.
            QVERIFY2(members[i].contains(QLatin1String("_topo_")), qPrintable(members[i]));
            // The text t sits at index 5 of the page, so the member at index i is the component at
            // i + 1: the new cells are at 6 and 7.
            const auto *cell = dynamic_cast<const ButtonComponent *>(
                m_document->layout().getPageById(QStringLiteral("p1"))->components[i + 1].get());
            QVERIFY(cell);
            QCOMPARE(cell->id, members[i]);
            // The row's spacing goes on: 550 and 660.
            QCOMPARE(cell->x, 110.0 * i);
            QVERIFY(cell->variableId);
            // Each new cell names a variable, and the document must be able to find it.
            QVERIFY(m_document->variables().getVariable(*cell->variableId));
        }
        QCOMPARE(m_macroRebuilds, 1);
    }

    void refusedWithAMessage_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<int>("cells");
        // One above the limit of 2000; the next row is one below the least count of 1.
        QTest::newRow("more than 2000 cells") << "g" << 2001;
        QTest::newRow("no cell") << "g" << 0;
        // The only cell in gt is a text, so there is no button to copy for the second cell.
        QTest::newRow("a template of a kind that cannot be cloned") << "gt" << 2;
        QTest::newRow("a group the layout lacks") << "nope" << 2;
    }
    void refusedWithAMessage()
    {
        QFETCH(QString, groupId);
        QFETCH(int, cells);
        const QString before = layoutText(*m_document);
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        QVERIFY(!test::waitTask(resize(GroupTopologyRequest{groupId, cells, std::nullopt, std::nullopt})));
        // All four causes give the same message. It is shown on the screen, so the test waits for
        // it.
        QTRY_VERIFY(test::shownMessages(m_screen.get())
                        .contains(QStringLiteral(
                            "Could not resize this group. Use at least 1 row/column and at most 2000 cells.")));
        QCOMPARE(layoutText(*m_document), before);
        QCOMPARE(changes.size(), 0);
        // Clears the message so that it is not still up in a later test that expects none.
        closeAllSnackbars();
    }

    void aRequestWithoutAShapeDoesNothing()
    {
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        // The number of cells is missing and only one of the other two numbers is given, which
        // does not make a shape. This returns false quietly, unlike a shape that is out of range.
        QVERIFY(!test::waitTask(resize(GroupTopologyRequest{QStringLiteral("g"), std::nullopt, 3, std::nullopt})));
        // Lets a message that comes late appear before the test states that there is none.
        test::settle(m_screen.get());
        QVERIFY(test::shownMessages(m_screen.get()).isEmpty());
        QCOMPARE(changes.size(), 0);
    }

    void answerAfterTheWorldMoved_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("the screen closed") << "screen";
        QTest::newRow("an outside write replaced the layout") << "replaced";
    }
    void answerAfterTheWorldMoved()
    {
        QFETCH(QString, meanwhile);
        QCoro::Task<bool> task = resize(rowOf(3));
        // A guarded pointer, because the dialog may be destroyed along with the screen while the
        // test still holds it.
        QPointer<QDialog> dialog = question();
        QVERIFY(dialog);
        if (meanwhile == QLatin1String("screen")) {
            // Destroys the screen while the question is open. No button is pressed, and the task
            // still has to finish, with false.
            m_screen.reset();
        } else {
            const std::shared_ptr<LayoutModel> draft = m_document->draft();
            draft->name = QStringLiteral("Written elsewhere");
            // Writes a changed layout while the question is open. The answer that follows was
            // given about the layout before it, so even Remove must not be applied.
            QVERIFY(m_document->commitDraft(std::move(*draft)));
            test::click(dialog, QStringLiteral("okButton"));
        }
        // Taken after the outside write, and the spy is made after it too, so that only what the
        // resumed resize does is measured.
        const QString before = layoutText(*m_document);
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        QVERIFY(!test::waitTask(std::move(task)));
        QCOMPARE(layoutText(*m_document), before);
        QCOMPARE(changes.size(), 0);
        // All five cells are still there, whichever way the question was overtaken.
        QCOMPARE(memberIds(*m_document, QStringLiteral("g")).size(), 5);
    }
};

QTEST_MAIN(TestLayoutGroupTopologyApply)
#include "tst_layout_clipboard_group_topology_apply.moc"
