// The Macros tab over a stored layout with a Sync macro, a disabled timer
// macro and an overlay macro: the cards, the search, the empty state, the
// card menu's duplicate, Sync set and clear and delete, each handed to the
// open layout document; a new macro's TCP step made from the step chooser.
#include "core/layout/document/layout_documents.h"
#include "core/layout/macros/macro_library_rules.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/shared/layout_tap_card.h"
#include "ui/layout/macros/macro_editor_page.h"
#include "ui/layout/macros/macro_editor_step_tiles.h"
#include "ui/layout/macros/macro_loop_block.h"
#include "ui/layout/macros/macro_step_tile.h"
#include "ui/layout/macros/step_type_chooser.h"
#include "macro_editor_dialog_steps.h"
#include "ui/layout/macros/macro_library_page.h"
#include "ui/widgets/message_bars.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

// Used both to store the record and to read it back in openTab(), so the two have to agree.
constexpr qint64 kMacrosDeviceId = 43;

// Makes a macro of `steps` equal 100 ms waits. The tests need the number of steps, which the
// card's summary shows, more than what they do.
LayoutMacro tabMacro(const QString &id, const QString &name, int steps)
{
    LayoutMacro macro;
    macro.id = id;
    macro.name = name;
    for (int i = 0; i < steps; ++i) {
        MacroStep step;
        step.delayMs = 100;
        macro.steps << step;
    }
    return macro;
}

// The layout as stored text, with macros of 2, 1 and 12 steps. The counts matter: the search test
// types "2" and expects the first and the last. Without metadata no macro is the Sync macro.
QString macrosLayout(bool withMetadata = true)
{
    LayoutModel layout = LayoutModel::empty();
    LayoutMacro sync = tabMacro("m_sync", "Sync state", 2);
    LayoutMacro timer = tabMacro("m_timer", "Poll amplifier", 1);
    timer.trigger = MacroTrigger::timer;
    timer.intervalSeconds = 30;
    timer.enabled = false;
    LayoutMacro overlay = tabMacro("m_scene", "Evening scene", 12);
    overlay.showOverlay = true;
    layout.macros = {sync, timer, overlay};
    // "owner" is a key the tab has no part in; the delete test checks that it is still there once
    // the Sync key has gone.
    if (withMetadata)
        layout.metadata = Json{{"syncMacroId", "m_sync"}, {"owner", "hall"}};
    return toJsonText(layout.toJson());
}

// Gives an empty string when the card or the label is missing, so a comparison fails with a
// readable message instead of crashing.
QString cardText(LayoutTapCard *card, const QString &name)
{
    auto *label = card ? card->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// Each test starts with openTab(), which stores a layout, builds the page over it and waits for
// the load. Actions then go through cards, card menus and the editor, and the results are read in
// two places: cardIds() for what the page shows and layout() for what its document holds.
// cleanup() takes it all down again, so no test sees another's changes.
class TestMacrosTabPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;
    // Parent of the page, and so its owner; resetting it deletes the page as well.
    std::unique_ptr<QWidget> m_host;
    // Does not own the page. It turns null when the host deletes the page, which is why openTab()
    // tests it while waiting.
    QPointer<MacroLibraryPage> m_page;

    // Returns null when the window is not shown or the layout does not finish loading in time, so
    // callers wrap the call in QVERIFY and stop there.
    MacroLibraryPage *openTab(const QString &layoutText, QSize size = QSize(800, 600))
    {
        m_fixture = std::make_unique<DevicePageFixture>(size);
        DeviceItem record = test::layoutRecord(kMacrosDeviceId, "Macros", layoutText);
        // Waits for the insert to finish, since the next lines read the stored record back into
        // the device.
        waitTask(m_fixture->devices().insertDevice(record));
        auto device = std::make_shared<Device>(m_fixture->context());
        device->item = m_fixture->stored(kMacrosDeviceId);
        m_host = std::make_unique<QWidget>();
        m_host->resize(size);
        auto *column = new QVBoxLayout(m_host.get());
        // Without margins the page gets the window's full width, against which the card width is
        // measured.
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new MacroLibraryPage(m_fixture->context(), device, nullptr, m_host.get());
        column->addWidget(m_page);
        m_host->show();
        if (!QTest::qWaitForWindowExposed(m_host.get()))
            return nullptr;
        // The cards and the document are used right after this call, so it returns only once
        // loading is over.
        if (!QTest::qWaitFor([this] { return m_page && !m_page->isLoading(); }))
            return nullptr;
        return m_page;
    }

    // The ids in the page's own card order, read without waiting. Where a change arrives later,
    // the test has to wait for it first.
    QStringList cardIds() const
    {
        QStringList ids;
        for (LayoutTapCard *card : m_page->cards())
            ids << card->property("macroId").toString();
        return ids;
    }

    // A reference into the open document, not a copy. Copy a macro out of it before an action that
    // changes the list, as the duplicate test does.
    const LayoutModel &layout() const { return m_page->document()->layout(); }

    // The card's menu entries by value, choosing `value` when given.
    QStringList menuValues(const QString &macroId, const QString &choose = QString())
    {
        LayoutTapCard *card = m_page->card(macroId);
        if (!card)
            return {};
        auto *button = card->findChild<QToolButton *>(QStringLiteral("macroMenuButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu *menu = test::shownWindow<QMenu>(QStringLiteral("macroCardMenu"));
        if (!menu)
            return {};
        QStringList values;
        for (QAction *action : menu->actions()) {
            values << action->data().toString();
            if (action->data().toString() == choose) {
                // The menu is closed before the action runs, so that a dialog or editor the action
                // opens does not have to compete with an open popup for input.
                menu->close();
                action->trigger();
            }
        }
        if (choose.isEmpty())
            menu->close();
        return values;
    }

    // Gives an empty string while no message bar is up, so the tests can poll it until the
    // expected text appears.
    QString messageText() const
    {
        QWidget *bar = pageMessageBar(m_page);
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }

private slots:
    // Runs after each test and each data row, also when one fails. The host goes first, because
    // its page was built on the fixture's context and must not outlive it.
    void cleanup()
    {
        m_host.reset();
        m_fixture.reset();
    }

    void cardsInLayoutOrder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    // Checks each card against its macro: one step is written "1 step" and two "2 steps", and a
    // timer adds its interval.
    void cardsInLayoutOrder()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(macrosLayout(), size));
        QCOMPARE(cardIds(), (QStringList{"m_sync", "m_timer", "m_scene"}));
        LayoutTapCard *sync = m_page->card("m_sync");
        QVERIFY(sync->findChild<QLabel *>("syncChip"));
        QVERIFY(sync->findChild<QLabel *>("syncMacroIcon"));
        QCOMPARE(cardText(sync, "macroSummary"), QString("2 steps · manual"));
        LayoutTapCard *timer = m_page->card("m_timer");
        QVERIFY(!timer->findChild<QLabel *>("syncChip"));
        QCOMPARE(cardText(timer, "macroSummary"), QString("1 step · timer (30s)"));
        QCOMPARE(cardText(timer, "macroDisabled"), QString("Disabled"));
        QCOMPARE(cardText(m_page->card("m_scene"), "macroShowsOverlay"), QString("Shows overlay"));
        QVERIFY(m_page->searchField()->isVisible());
        // Polled, since focus may reach the search field only after the window has become active.
        QTRY_VERIFY(m_page->searchField()->hasFocus());
        // The cards take the window's width.
        QVERIFY(sync->width() > size.width() * 3 / 4);
        // The third entry depends on the card: the current Sync macro offers to clear, and the
        // others offer to set.
        QCOMPARE(menuValues("m_sync"), (QStringList{"edit", "duplicate", "clear_sync", "delete"}));
        QCOMPARE(menuValues("m_timer"), (QStringList{"edit", "duplicate", "set_sync", "delete"}));
        test::saveScreenshot(m_host.get(), QStringLiteral("macros_tab_") + QString::number(size.width()));
    }

    void searchFiltersAndShowsTheNormalisedQuery()
    {
        QVERIFY(openTab(macrosLayout()));
        // No macro has a 2 in its name. The match is in the step counts: "2 steps" and "12 steps"
        // contain it, while "1 step · timer (30s)" does not. The cards are read straight away, so
        // the filter has to act at once and without a delay.
        QTest::keyClicks(m_page->searchField(), "2");
        QCOMPARE(cardIds(), (QStringList{"m_sync", "m_scene"}));
        // Outer spaces and letter case do not count, so this finds "Evening scene". The no-match
        // text shows the query in the same trimmed, lower-case form.
        m_page->searchField()->setText("  EVENING ");
        QCOMPARE(cardIds(), QStringList{"m_scene"});
        m_page->searchField()->setText(" NoSuch ");
        QVERIFY(cardIds().isEmpty());
        auto *none = m_page->findChild<QLabel *>("macroListNoMatch");
        QVERIFY(none);
        QCOMPARE(none->text(), QString("No macros match \"nosuch\""));
    }

    void emptyState_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void emptyState()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(toJsonText(LayoutModel::empty().toJson()), size));
        // With no macros there is nothing to search, so the field is hidden and the create button
        // takes the page's place as the way into the editor.
        QVERIFY(!m_page->searchField()->isVisible());
        QVERIFY(m_page->findChild<QLabel *>("emptyTitle"));
        QCOMPARE(m_page->findChild<QLabel *>("emptyTitle")->text(), QString("No macros yet"));
        auto *create = m_page->findChild<QPushButton *>("createMacroButton");
        QVERIFY(create);
        test::saveScreenshot(m_host.get(), QStringLiteral("macros_tab_empty_") + QString::number(size.width()));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(m_page->editor());
    }

    void duplicateOpensTheEditorOnTheCopy()
    {
        QVERIFY(openTab(macrosLayout()));
        menuValues("m_sync", "duplicate");
        QTRY_VERIFY(m_page->editor());
        // The copy is already in the document, and the document already dirty, while the editor is
        // still open. Saving must then replace the copy by its id, so the count stays at 4 instead
        // of reaching 5.
        QCOMPARE(layout().macros.size(), 4);
        // Copied by value, because the save below changes the list it comes from.
        const LayoutMacro copy = layout().macros.last();
        QCOMPARE(copy.name, QString("Copy of Sync state"));
        QCOMPARE(copy.steps, layout().macros.first().steps);
        QCOMPARE(m_page->editor()->form().toMacro().id, copy.id);
        QVERIFY(m_page->document()->isDirty());
        // The Sync macro stays the source.
        QCOMPARE(syncMacroId(layout()), std::optional<QString>("m_sync"));
        m_page->editor()->save();
        QTRY_VERIFY(!m_page->editor());
        QCOMPARE(layout().macros.size(), 4);
        QCOMPARE(layout().macros.first().name, QString("Sync state"));
        QCOMPARE(layout().macros.last().id, copy.id);
        QCOMPARE(cardIds().size(), 4);
    }

    void editReplacesInPlaceAndNewAppends()
    {
        QVERIFY(openTab(macrosLayout()));
        // The timer macro is the middle one, so a save that removed it and appended it again would
        // show up in the card order.
        QTest::mouseClick(m_page->card("m_timer"), Qt::LeftButton);
        QTRY_VERIFY(m_page->editor());
        QCOMPARE(m_page->editor()->form().toMacro().id, QString("m_timer"));
        m_page->editor()->save();
        QTRY_VERIFY(!m_page->editor());
        QCOMPARE(cardIds(), (QStringList{"m_sync", "m_timer", "m_scene"}));
        // Enter on a focused card opens it too.
        m_page->card("m_scene")->setFocus();
        QTest::keyClick(m_page->card("m_scene"), Qt::Key_Return);
        QTRY_VERIFY(m_page->editor());
        QCOMPARE(m_page->editor()->form().toMacro().id, QString("m_scene"));
    }

    void tcpStepsFromTheStepChooser_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    // A new macro's loop gets a body step from the "Step type" chooser, which
    // offers the four TCP kinds after a divider, each with its icon; "TCP
    // send" with a typed payload is stored in the layout with the macro.
    void tcpStepsFromTheStepChooser()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(macrosLayout(), size));
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("newMacroButton")), Qt::LeftButton);
        QTRY_VERIFY(m_page->editor() && m_page->editor()->isVisible());
        MacroEditorPage *editor = m_page->editor();
        // Tells whether the editor has finished redrawing. Use it only while the editor is open;
        // after the save the page no longer has one.
        const auto settled = [editor] { return !editor->redrawPending(); };
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("addStepButton")), Qt::LeftButton);
        QMenu *menu = test::shownWindow<QMenu>(QStringLiteral("addStepMenu"));
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Add For Loop"))
                action->trigger();
        menu->close();
        QTRY_VERIFY(settled());
        // The new loop is the only step and so row 0. The cast gives null if the row is another
        // kind of widget.
        auto *loop = qobject_cast<MacroLoopBlock *>(editor->stepTiles()->rowWidget(0));
        QVERIFY(loop);
        // Opens the loop's body, where the button that adds a body step is found.
        QTest::mouseClick(loop->chevron(), Qt::LeftButton);
        QTRY_VERIFY(settled());
        // The block is fetched again after each redraw, which may have put a new widget in the
        // row.
        loop = qobject_cast<MacroLoopBlock *>(editor->stepTiles()->rowWidget(0));
        QTest::mouseClick(loop->findChild<QPushButton *>(QStringLiteral("addLoopBodyStepButton")), Qt::LeftButton);
        QTRY_VERIFY(settled());
        loop = qobject_cast<MacroLoopBlock *>(editor->stepTiles()->rowWidget(0));
        QVERIFY(loop && loop->bodyTiles() && loop->bodyTiles()->tile(0));
        QTest::mouseClick(loop->bodyTiles()->tile(0)->findChild<QAbstractButton *>(QStringLiteral("editButton")),
                          Qt::LeftButton);

        auto *chooser = test::shownWindow<StepTypeChooser>(QStringLiteral("stepTypeChooser"));
        QVERIFY(chooser);
        // The icon mark is part of each text, so one comparison checks the labels, their order and
        // that only the four TCP entries have an icon.
        QStringList texts;
        for (QPushButton *entry : chooser->findChildren<QPushButton *>(QStringLiteral("chooserEntry")))
            texts << entry->text() + (entry->icon().isNull() ? QString() : QStringLiteral(" [icon]"));
        QCOMPARE(texts, (QStringList{"Command", "Wait (delay)", "Nested macro", "Set variable", "Go to page", "For loop",
                                     "TCP wait for pattern [icon]", "TCP send [icon]", "TCP capture response [icon]",
                                     "TCP delay [icon]"}));
        QVERIFY(chooser->findChild<QFrame *>(QStringLiteral("chooserDivider")));
        QVERIFY(chooser->height() <= size.height());
        test::settle(chooser);
        // The chooser is a window of its own and is missing from a picture of the host, so it is
        // grabbed separately and painted over the middle. The painter has a block to itself
        // because it must be finished before the pixmap is saved.
        QPixmap shot = m_host->grab();
        {
            QPainter painter(&shot);
            const QPixmap over = chooser->grab();
            painter.drawPixmap((shot.width() - over.width()) / 2, (shot.height() - over.height()) / 2, over);
        }
        // Pictures go to the folder named in the environment, or to the temporary folder when it
        // is unset. The folder is created first, as saving would not create it.
        const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/macro_step_chooser_tcp_%1x%2.png").arg(size.width()).arg(size.height())));

        for (QPushButton *entry : chooser->findChildren<QPushButton *>(QStringLiteral("chooserEntry")))
            if (entry->text() == QStringLiteral("TCP send"))
                QTest::mouseClick(entry, Qt::LeftButton);
        auto *send = test::shownWindow<QDialog>(QStringLiteral("tcpSendStepDialog"));
        QVERIFY(send);
        test::typeInto(send, QStringLiteral("payloadField"), QStringLiteral("PWR ON"));
        test::pressSave(send);
        QTRY_VERIFY(!send->isVisible());
        QTRY_VERIFY(settled());
        // A missing body or body step gives a default step here, so the comparisons below fail
        // instead of reading out of range.
        const MacroStep made = editor->form().stepList.steps.at(0).bodySteps.value_or(QList<MacroStep>()).value(0);
        QCOMPARE(made.stepType, std::optional<QString>(QStringLiteral("tcpSend")));
        QCOMPARE(made.parameters.value_or(Json()).value("payload", QString()), QStringLiteral("PWR ON"));

        editor->save();
        QTRY_VERIFY(!m_page->editor());
        // A new macro is appended, so it is the last one. Its body step must equal the one in the
        // editor's form in full, not just in its type and payload.
        const LayoutMacro stored = layout().macros.last();
        QCOMPARE(stored.steps.value(0).bodySteps.value_or(QList<MacroStep>()).value(0), made);
    }

    // Deleting the Sync macro drops the Sync key, deleting another macro keeps it, and cancelling
    // keeps both the macro and the key.
    void deleteAsksAndDropsTheSyncKey_data()
    {
        QTest::addColumn<QString>("macroId");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("syncKept");
        QTest::newRow("sync macro") << "m_sync" << true << false;
        QTest::newRow("other macro") << "m_timer" << true << true;
        QTest::newRow("cancelled") << "m_sync" << false << true;
    }
    void deleteAsksAndDropsTheSyncKey()
    {
        QFETCH(QString, macroId);
        QFETCH(bool, confirm);
        QFETCH(bool, syncKept);
        QVERIFY(openTab(macrosLayout()));
        menuValues(macroId, "delete");
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("deleteMacroDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("questionText")->text().startsWith("Are you sure you want to delete \""), true);
        QTest::mouseClick(dialog->findChild<QPushButton *>(confirm ? "confirmButton" : "cancelButton"), Qt::LeftButton);
        // Each branch waits for its own sign of the end: a confirmed delete takes the card away,
        // whereas a cancelled one only closes the dialog.
        if (confirm)
            QTRY_VERIFY(!m_page->card(macroId));
        else
            QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(syncMacroId(layout()).has_value(), syncKept);
        // Only the Sync key may go; the rest of the metadata stays in each of the three cases.
        QCOMPARE(layout().metadata->value("owner", QString()), QString("hall"));
        // A cancelled delete must leave the document clean, so dirty equals confirm.
        QCOMPARE(m_page->document()->isDirty(), confirm);
    }

    // Starts from a layout without metadata, so setting the Sync macro has to create the object
    // before it can store the key.
    void syncSetCreatesMetadataAndClears()
    {
        QVERIFY(openTab(macrosLayout(false)));
        QVERIFY(!layout().metadata);
        menuValues("m_scene", "set_sync");
        // The card is looked up anew at each poll and tested for null, since the page may rebuild
        // its cards after the change.
        QTRY_VERIFY(m_page->card("m_scene") && m_page->card("m_scene")->findChild<QLabel *>("syncChip"));
        // The whole object is compared, so any other key written along with the Sync one would
        // fail the test.
        QCOMPARE(QString::fromStdString(layout().metadata->dump()), QString("{\"syncMacroId\":\"m_scene\"}"));
        QTRY_COMPARE(messageText(), QString("\"Evening scene\" set as Sync macro"));
        menuValues("m_scene", "clear_sync");
        QTRY_VERIFY(m_page->card("m_scene") && !m_page->card("m_scene")->findChild<QLabel *>("syncChip"));
        QCOMPARE(syncMacroId(layout()), std::nullopt);
        QTRY_COMPARE(messageText(), QString("Sync macro cleared"));
    }
};

QTEST_MAIN(TestMacrosTabPage)
#include "tst_macros_tab_page.moc"
