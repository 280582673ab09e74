// The layout device page opened as the home list opens it, against loopback
// peers: every kind of control on a fixture page, page switching, values kept
// over reopening, layouts stored from outside on a clean and a dirty page,
// Discard after such a write, leaving with unsaved edits, the starter of a
// fresh layout, a second page that outlives the first, the Sync macro,
// the login a refused command runs (against Apache httpd) and the media
// library the menu opens, and an agent's update of a control.
#include "core/sync/sync_merge.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/operation_page.h"
#include "core/layout/storage/layout_storage.h"
#include "peers/apache_peer.h"
#include "peers/http_peer.h"
#include "peers/socat_echo_peer.h"
#include "peers/tcp_peer.h"
#include "peers/udp_receiver_peer.h"
#include "support/layout_document_probe.h"
#include "support/loopback.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/layout/exec/command_executor.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/runtime/layout_button.h"
#include "ui/layout/runtime/layout_dropdown.h"
#include "ui/layout/runtime/layout_image.h"
#include "ui/layout/runtime/layout_page_jump.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/layout/runtime/layout_slider.h"
#include "ui/layout/runtime/layout_text.h"
#include "ui/layout/runtime/layout_toggle_button.h"
#include "ui/layout/runtime/layout_toggle_group.h"
#include "ui/media/media_manager_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::kLayoutRoute;
using test::kLoopbackIp;
using test::layoutRecord;
using test::waitTask;

namespace {

// The fields the fixture's components share, in canvas units. What a kind needs beyond them
// (options, target page, command) is merged in by make(), and withGauge() uses the bare box for a
// kind that has no factory.
Json box(const char *type, const char *id, int x, int y, int width = 140, int height = 48)
{
    return Json{{"type", type}, {"id", id}, {"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// Merges the fields of one kind into the box; a key present in both takes its value from fields.
// The component is then built by the JSON factory, so a fixture control starts from the same kind
// of JSON object as a component in a stored layout.
ComponentPtr make(Json object, Json fields = Json::object())
{
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object[it.key()] = it.value();
    return createComponentFromJson(object);
}

// Page "Main" with every kind of control, page "Second" with a jump back.
std::shared_ptr<LayoutModel> fixtureLayout(quint16 udpPort, quint16 echoPort)
{
    // The model is only the source of the stored text: a page opens from layoutText() of it. A
    // test can therefore go on changing this object and write it again without touching what the
    // open page holds.
    auto layout = std::make_shared<LayoutModel>();
    layout->name = QStringLiteral("Fixture");
    // The tests read variables by position, "mode" as at(0) and "reply" as at(1), so a new
    // variable has to go after these two.
    layout->variables << std::make_shared<LayoutVariable>(QStringLiteral("mode"), QStringLiteral("mode"),
                                                          VariableType::string, Json("a"));
    layout->variables << std::make_shared<LayoutVariable>(QStringLiteral("reply"), QStringLiteral("reply"),
                                                          VariableType::string, Json(""));
    // Sent by the "send" button. Tests that do not press a button pass 9 for its port.
    layout->commands << LayoutCommand::custom(QStringLiteral("hello"), QStringLiteral("Hello"), Protocol::udp,
                                              QStringLiteral("HELLO"), PayloadFormat::string, kLoopbackIp, udpPort);
    // A persistent connection stays in the executor's pool after the reply, which is what
    // leavingClosesOnlyItsOwnConnections looks for. The profile waits 150 ms after sending and
    // captures from the response. An echo peer returns the payload "POWER=ON", the pattern's group
    // takes "ON", and "reply" becomes "ON".
    CustomCommandOptions pooled;
    pooled.connectionStrategy = ConnectionStrategy::tcpPersistent;
    pooled.tcpTransportProfile = QStringLiteral(
        R"j({"response":{"waitAfterSendMs":150,"capturePattern":"POWER=(\\w+)","captureVariableId":"reply"}})j");
    layout->commands << LayoutCommand::custom(QStringLiteral("power"), QStringLiteral("Power"), Protocol::tcp,
                                              QStringLiteral("POWER=ON\n"), PayloadFormat::string, kLoopbackIp, echoPort,
                                              pooled);

    // 760 by 420 holds every control below: the rightmost ends at 610 + 140 = 750 and the lowest
    // at 220 + 160 = 380. zoomFollowsTheLayoutsSettings repeats this size in its numbers.
    auto main = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
    main->canvasWidth = 760;
    main->canvasHeight = 420;
    // "send" has to stay the first component, because outsideComponentWritesReachTheirPage moves
    // components.first(). The radio and "modeText" share the variable "mode", so a value set
    // through one control or by a macro can be read at another.
    main->components << make(box("button", "send", 10, 10), {{"text", "Send"}, {"commandId", "hello"}})
                     << make(box("button", "power", 160, 10), {{"text", "Power"}, {"commandId", "power"}})
                     << make(box("text", "modeText", 310, 10), {{"text", "Mode {{var:mode}}"}, {"variableId", "mode"}})
                     << make(box("toggleButton", "toggle", 460, 10), {{"stateLabels", {"Off", "On"}}, {"stateValues", {"off", "on"}}})
                     << make(box("toggleGroup", "tgroup", 610, 10), {{"labels", {"1", "2"}}, {"stateValues", {"1", "2"}}})
                     << make(box("radioGroup", "radio", 10, 80, 280, 48),
                             {{"options", {"A", "B"}}, {"optionValues", {"a", "b"}}, {"variableId", "mode"}})
                     << make(box("dropdown", "dropdown", 310, 80), {{"options", {"x", "y"}}})
                     << make(box("dropdownWithLabel", "labelled", 460, 80, 140, 56), {{"options", {"x", "y"}}, {"label", "Input"}})
                     << make(box("slider", "slider", 10, 150, 280, 48))
                     << make(box("pageJumpButton", "toSecond", 310, 150), {{"text", "Second"}, {"targetPageId", "second"}})
                     << make(box("pageJumpDropdown", "jumps", 460, 150, 140, 56))
                     << make(box("popupMenu", "menu", 610, 150))
                     << make(box("image", "picture", 10, 220))
                     << make(box("rtsp", "camera", 160, 220, 280, 160));
    auto second = std::make_shared<OperationPage>(QStringLiteral("second"), QStringLiteral("Second"));
    second->canvasWidth = 400;
    second->canvasHeight = 200;
    // Also moved through components.first(), so "back" has to stay first on its page.
    second->components << make(box("pageJumpButton", "back", 10, 10), {{"text", "Back"}, {"targetPageId", "main"}});
    layout->pages << main << second;
    // A low stamp to start from: tests that write from outside raise it, to 5000 for example, so
    // that their layout counts as newer than the open one.
    layout->lastModifiedEpochMs = 1000;
    return layout;
}

QString layoutText(const LayoutModel &layout)
{
    return toJsonText(layout.toJson());
}

// The text with a component of a kind this build does not know on the first page.
QString withGauge(const LayoutModel &layout)
{
    // The box is added to the JSON and not to the model, so the unknown type reaches the page's
    // reader as plain text. At x 460 it stands clear of the camera, which ends at 160 + 280 = 440.
    Json object = layout.toJson();
    object["pages"][0]["components"].push_back(box("gauge", "gauge", 460, 220));
    return toJsonText(object);
}

// Stored and listed as the home list has it when a row is opened.
DeviceItem stored(DevicePageFixture &f, DeviceItem record)
{
    // The insert stores the row, and the reload puts it into the listed records, from which the
    // returned item comes. The order matters: outside writes and the agent look a device up in
    // that list. The id is the one the test chose, so it can name the device by number afterwards.
    waitTask(f.devices().insertDevice(record));
    waitTask(f.devices().getAllDevice());
    return f.stored(record.id.get());
}

// Passes the page through once it has loaded, so that it can wrap f.open(). Null means that no
// page was opened or that loading outlasted qWaitFor's five seconds; callers check for it before
// they use the page.
LayoutDevicePage *waitLoaded(LayoutDevicePage *page)
{
    // Both conditions are needed: the tests go straight on to pageView(), which would be null if
    // only the loading flag were awaited.
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    return page;
}

// Gives the visible dialog of one type, or null after qWaitFor's five seconds. The search covers
// the whole application and not one page, so a test must not have a second dialog of that type
// open.
template <typename Dialog>
Dialog *waitForShownDialog()
{
    Dialog *found = nullptr;
    // No dialog is an answer too: the caller checks for it.
    (void)QTest::qWaitFor([&found] {
        // Hidden dialogs are passed over, so one that was answered but not yet deleted is not
        // taken for a new one. If several match, the last one found is returned.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        // A dialog shown inside another window is not a top-level widget, so all widgets are
        // searched when the first pass finds none.
        if (!found)
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                    found = dialog;
        return found != nullptr;
    });
    return found;
}

// Looks the button up by object name, which holds the label: page "Main" has the tab "tab_Main".
// Null if no tab has that label.
QToolButton *tab(LayoutDevicePage *page, const QString &label)
{
    return page->findChild<QToolButton *>(QStringLiteral("tab_") + label);
}

// A null point stands for the centre of the control. QPoint(0, 0) is null too, so the exact corner
// cannot be clicked through this helper.
void click(QWidget *control, QPoint at = {})
{
    QTest::mouseClick(control, Qt::LeftButton, {}, at.isNull() ? control->rect().center() : at);
}

} // namespace

// The class holds no state: each test makes its own DevicePageFixture and device record, so a test
// can be run alone by name. The usual course is to store a record, open its page, wait until it
// has loaded, act, and wait for the result, since loading, saving and closing finish later than
// the call that starts them.
class TestLayoutDevicePage : public QObject
{
    Q_OBJECT

private slots:
    // Every kind gets its control; a press sends, a page jump and a tab
    // switch pages, and a value set while operating is there on reopening.
    void operatesEveryKindAndKeepsValues()
    {
        DevicePageFixture f;
        test::UdpReceiverPeer udp;
        QVERIFY(udp.isBound());
        // Only "send" is pressed here, so the UDP port is the receiver's and the other one is not
        // used.
        const auto layout = fixtureLayout(udp.port(), 9);
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(40, "Board room", withGauge(*layout))), kLayoutRoute));
        QVERIFY(page);
        LayoutOperationPage *view = page->pageView();
        QCOMPARE(view->pageId(), QStringLiteral("main"));
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Board room"));

        const QList<std::pair<QString, const char *>> kinds = {
            {"send", "kelzo::layout::LayoutButton"},           {"modeText", "kelzo::layout::LayoutText"},
            {"toggle", "kelzo::layout::LayoutToggleButton"},   {"tgroup", "kelzo::layout::LayoutToggleGroup"},
            {"dropdown", "kelzo::layout::LayoutDropdown"},     {"labelled", "kelzo::layout::LayoutDropdownWithLabel"},
            {"slider", "kelzo::layout::LayoutSlider"},         {"toSecond", "kelzo::layout::LayoutPageJumpButton"},
            {"jumps", "kelzo::layout::LayoutPageJumpDropdown"}, {"menu", "kelzo::layout::LayoutPopupMenu"},
            {"picture", "kelzo::layout::LayoutImage"},         {"camera", "kelzo::layout::LayoutRTSP"}};
        // The class name is compared because a qobject_cast would also accept a subclass. The
        // radio and the gauge are not in the list: one is checked by its parts and the other as a
        // broken component below.
        for (const auto &[id, className] : kinds) {
            QWidget *control = view->control(id);
            QVERIFY2(control, qPrintable(id));
            QCOMPARE(control->metaObject()->className(), className);
        }
        // The radio group consists of one LayoutButton per option, in the order of the options.
        // The clicks below rely on that order: at(1) is "B".
        QCOMPARE(view->control(QStringLiteral("radio"))->findChildren<LayoutButton *>().size(), 2);
        // A kind the reader does not know arrives as a broken component.
        QCOMPARE(view->control(QStringLiteral("gauge"))->accessibleName(), QStringLiteral("Broken: gauge"));
        // At zoom 1 with no pan the box on screen equals the box in the layout.
        QCOMPARE(view->controlBox(QStringLiteral("toggle")), QRect(460, 10, 140, 48));
        f.screenshot(QStringLiteral("layout_page_fixture_800"));
        QVERIFY(tab(page, QStringLiteral("Main"))->isVisible());
        QVERIFY(tab(page, QStringLiteral("Second"))->isVisible());
        f.resize(QSize(1920, 1080));
        f.screenshot(QStringLiteral("layout_page_fixture_1920"));
        // Back to the first size, so the clicks below do not depend on the large window used for
        // the screenshot.
        f.resize(QSize(800, 600));

        click(view->control(QStringLiteral("send")));
        // The datagram arrives after the click has returned. Comparing the whole list also shows
        // that one press sends one datagram.
        QTRY_COMPARE(udp.received, QList<QByteArray>{"HELLO"});

        // The second option of the radio sets "mode".
        click(view->control(QStringLiteral("radio"))->findChildren<LayoutButton *>().at(1));
        // "mode" starts as "a"; option B carries the value "b". The model of the open document is
        // read here, before anything is saved.
        QTRY_COMPARE(page->document()->layout().variables.at(0)->value(), Json("b"));

        click(view->control(QStringLiteral("toSecond")));
        // The page view is replaced on a switch and may be null meanwhile. The empty id then only
        // fails this attempt, and QTRY_COMPARE evaluates the expression again.
        QTRY_COMPARE(page->pageView() ? page->pageView()->pageId() : QString(), QStringLiteral("second"));
        QCOMPARE(page->currentPageIndex(), 1);
        click(tab(page, QStringLiteral("Main")));
        QTRY_COMPARE(page->pageView() ? page->pageView()->pageId() : QString(), QStringLiteral("main"));

        // Closing writes the runtime value; reopening shows it.
        QVERIFY(f.navigator()->maybePop());
        QTRY_COMPARE(f.navigator()->depth(), 1);
        // Closing does not wait for the write, so the stored row is read only after the queue of
        // saves has emptied.
        QTRY_VERIFY(!f.context().layouts().hasPendingSaves());
        QTRY_VERIFY(f.stored(40).layoutData.get().contains(QStringLiteral("\"b\"")));
        // Opens the row as it is listed now, not the item the test began with. The old page
        // pointer is dead after the pop, so page is assigned anew.
        page = waitLoaded(f.open<LayoutDevicePage>(f.stored(40), kLayoutRoute));
        QVERIFY(page);
        QCOMPARE(page->document()->layout().variables.at(0)->value(), Json("b"));
        // The control belongs to the new page view and is looked up again; isSelected() shows that
        // the restored value reached the button as well as the model.
        auto *radioB = page->pageView()->control(QStringLiteral("radio"))->findChildren<LayoutButton *>().at(1);
        QVERIFY(radioB->isSelected());
    }

    // A layout stored from outside replaces a clean page in place and waits
    // behind unsaved edits; Discard then shows the stored layout.
    void outsideWritesOnCleanAndDirtyPages()
    {
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(41, "Lobby", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);
        // The operation pages come first, by name, followed by the three fixed tabs.
        QCOMPARE(page->tabLabels(), (QStringList{"Main", "Second", "Commands", "Macros", "Variables"}));

        // Appends to the one layout object, so every write also carries the pages of earlier
        // writes: after "Third" and "Fourth" the stored layout has four pages. The page id is the
        // name in lower case, and the stamp rises with each write.
        const auto writeWithPage = [&](const QString &name, qint64 stamp) {
            layout->pages << std::make_shared<OperationPage>(name.toLower(), name);
            layout->lastModifiedEpochMs = stamp;
            // The writer finds the device in the listed records; wait for a
            // reload the home list may have started.
            waitTask(f.devices().getAllDevice());
            return waitTask(f.context().layoutDocuments().writeFromOutside(41, layoutText(*layout)));
        };
        QVERIFY(writeWithPage(QStringLiteral("Third"), 5000));
        // The clean page takes the new layout without being reopened and stays on the page it was
        // showing.
        QTRY_COMPARE(page->tabLabels(), (QStringList{"Main", "Second", "Third", "Commands", "Macros", "Variables"}));
        QCOMPARE(page->pageView()->pageId(), QStringLiteral("main"));
        QVERIFY(page->pageView()->control(QStringLiteral("send")));

        QVERIFY(waitTask(page->setEditMode(true)));
        // Renaming through the document is enough to make it dirty; the Save button appearing
        // shows that the page has noticed.
        QVERIFY(page->document()->renamePage(QStringLiteral("main"), QStringLiteral("Edited")));
        QTRY_VERIFY(page->saveButton()->isVisible());
        // The write succeeds although the page does not show it: the store takes the layout and
        // the open document holds it back behind the edits.
        QVERIFY(writeWithPage(QStringLiteral("Fourth"), 9000));
        // An unchanged tab list proves something only after the page has had time to react, so
        // pending work is run before the comparison.
        test::settle(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Edited", "Second", "Third", "Commands", "Macros", "Variables"}));

        // Not awaited here: leaving edit mode with unsaved edits waits for the dialog's answer,
        // and that answer is given further down. The task is collected after the click.
        auto leaving = page->setEditMode(false);
        auto *dialog = waitForShownDialog<UnsavedLayoutDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Exit edit mode?"));
        click(dialog->button(UnsavedLayoutChoice::discard));
        QVERIFY(waitTask(std::move(leaving)));
        // Discard does not return to the layout editing began with, which had three pages. It
        // takes the one stored since, so "Edited" is "Main" again and "Fourth" appears.
        QTRY_COMPARE(page->tabLabels(), (QStringList{"Main", "Second", "Third", "Fourth", "Commands", "Macros", "Variables"}));
        QVERIFY(!page->saveButton()->isVisible());
        QVERIFY(f.stored(41).layoutData.get().contains(QStringLiteral("Fourth")));
    }

    // A discard whose saved copy cannot be read back keeps the edits, stays
    // in edit mode and says why.
    void failedDiscardKeepsTheEdits()
    {
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(42, "Lobby", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);
        QVERIFY(waitTask(page->setEditMode(true)));
        QVERIFY(page->document()->renamePage(QStringLiteral("main"), QStringLiteral("Edited")));
        // The snapshot is the saved copy that a discard goes back to. Text that is not a layout
        // makes reading it fail, while the edited model in memory stays whole.
        LayoutDocumentProbe::setSnapshot(*page->document(), QStringLiteral("{not a layout"));

        auto leaving = page->setEditMode(false);
        auto *dialog = waitForShownDialog<UnsavedLayoutDialog>();
        QVERIFY(dialog);
        click(dialog->button(UnsavedLayoutChoice::discard));
        // False is the answer of a mode change that did not take place. The checks after it show
        // that nothing was half done: still editing, still dirty, and the edited name still on its
        // tab.
        QVERIFY(!waitTask(std::move(leaving)));
        QVERIFY(page->isEditing());
        QVERIFY(page->document()->isDirty());
        QCOMPARE(page->tabLabels().first(), QStringLiteral("Edited"));
        // The reason is shown as a message on the page, possibly a little after the task has
        // ended, hence the wait.
        QTRY_VERIFY(test::shownMessages(page).join(u'\n').contains(QStringLiteral("Could not discard the changes")));
    }

    // A sync received while the page is open and clean shows the received
    // layout, though its stamp is older than the page's; unsaved edits stay
    // on the page and the received layout is what is stored.
    void receivedSyncOnCleanAndDirtyPages_data()
    {
        // Both rows store the received layout; they differ in what the open page shows afterwards.
        QTest::addColumn<bool>("dirty");
        QTest::newRow("clean") << false;
        QTest::newRow("unsaved edits") << true;
    }
    void receivedSyncOnCleanAndDirtyPages()
    {
        QFETCH(bool, dirty);
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        // The page opens with stamp 9000 and the layout received below carries 1000. If the stamps
        // decided, as they may for other writes, the received layout would lose.
        layout->lastModifiedEpochMs = 9000;
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(52, "Lobby", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);
        if (dirty) {
            QVERIFY(waitTask(page->setEditMode(true)));
            QVERIFY(page->document()->renamePage(QStringLiteral("main"), QStringLiteral("Edited")));
        }
        // The received layout differs from the open one in two visible ways, one page fewer and
        // another name on the first, so the tab list alone tells which one is shown.
        layout->pages.removeLast();
        layout->pages.first()->name = QStringLiteral("Received");
        layout->lastModifiedEpochMs = 1000;
        waitTask(f.devices().getAllDevice());
        // The row is the stored device with only its layout replaced. Its id is known, so the sync
        // updates the device, and result.updated is 1.
        Json row = f.stored(52).toMap();
        row["layoutData"] = layoutText(*layout);
        // The documents' receivedLayouts() is handed over so that an open document hears of the
        // layout that was stored for its device. Without that link the page would have nothing to
        // react to.
        const SyncApplyResult result =
            waitTask(applySyncedDevices(f.devices(), {row}, SyncReceiveOperation::upsertKeepOthers, {}, {},
                                        f.context().layoutDocuments().receivedLayouts()));
        QCOMPARE(result.updated, 1);
        // Checked for both rows: unsaved edits on a page do not keep the received layout out of
        // the store.
        QCOMPARE(f.stored(52).layoutData.get(), layoutText(*layout));
        if (dirty) {
            // The page goes on showing the edits, and the waiting flag records that the store now
            // holds something else.
            QCOMPARE(page->tabLabels(), (QStringList{"Edited", "Second", "Commands", "Macros", "Variables"}));
            QVERIFY(page->document()->hasOutsideWriteWaiting());
        } else {
            QTRY_COMPARE(page->tabLabels(), (QStringList{"Received", "Commands", "Macros", "Variables"}));
        }
    }

    // A component written from outside on the page shown is shown moved; one
    // on another page leaves the shown page's controls as they are, and that
    // page shows it once it is opened.
    void outsideComponentWritesReachTheirPage()
    {
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(53, "Lobby", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);
        // A QPointer turns null when its widget is deleted, so the later comparison tells a
        // control that was kept from one that was built again.
        QPointer<QWidget> send = page->pageView()->control(QStringLiteral("send"));
        QVERIFY(send);
        waitTask(f.devices().getAllDevice());
        // Moves the first component of a page and writes the whole layout. Each call adds 1000 to
        // the stamp, which gives 2000 and then 3000, so each write is newer than the one before.
        const auto moveAndWrite = [&](int pageIndex, int x) {
            layout->pages.at(pageIndex)->components.first()->x = x;
            layout->lastModifiedEpochMs += 1000;
            return waitTask(f.context().layoutDocuments().writeFromOutside(53, layoutText(*layout)));
        };

        // "back" on the second page moves from 10 to 50. The document has the new position at
        // once, while the control on the page shown is still the same widget.
        QVERIFY(moveAndWrite(1, 50));
        QCOMPARE(page->document()->layout().pages.at(1)->components.first()->x, 50.0);
        QCOMPARE(page->pageView()->control(QStringLiteral("send")), send.data());

        // "send" moves from 10 to 40. Its page is the one shown, so the box has to follow without
        // the page being reopened.
        QVERIFY(moveAndWrite(0, 40));
        QTRY_COMPARE(page->pageView()->controlBox(QStringLiteral("send")).x(), 40);
        QVERIFY(!page->document()->isDirty());

        // The second page gets its view only now and builds it from the document, which has held
        // the new position since the first write.
        QVERIFY(page->goToOperationPage(QStringLiteral("second")));
        QTRY_VERIFY(page->pageView() && page->pageView()->pageId() == QStringLiteral("second"));
        QTRY_COMPARE(page->pageView()->controlBox(QStringLiteral("back")).x(), 50);
    }

    // The agent's update of a control on the page shown reaches the page as
    // a notice of that control: it moves on the page shown (no other page
    // view is made), the others stay where they are, and nothing is marked
    // unsaved.
    void agentComponentUpdateReachesThePage()
    {
        DevicePageFixture f;
        auto *page = waitLoaded(
            f.open<LayoutDevicePage>(stored(f, layoutRecord(54, "Lobby", layoutText(*fixtureLayout(9, 9)))), kLayoutRoute));
        QVERIFY(page);
        // Held weakly to show further down that the same page view is still there, and not a new
        // one that looks alike.
        const QPointer<LayoutOperationPage> view(page->pageView());
        QVERIFY(view->control(QStringLiteral("send")) && view->control(QStringLiteral("power")));
        const QRect powerAt = view->controlBox(QStringLiteral("power"));
        // receiver is declared after heard, so it is destroyed first and takes the connection with
        // it. The lambda can then no longer write to a list that has gone, even if the document
        // sends another notice while the fixture closes.
        QList<LayoutChange> heard;
        QObject receiver;
        connect(page->document().get(), &LayoutDocument::changed, &receiver,
                [&heard](const LayoutChange &change) { heard << change; });

        // The agent finds the device in the listed records; wait for a
        // reload the home list may have started.
        waitTask(f.devices().getAllDevice());
        AppLayoutMcpBridge bridge(f.context());
        const std::shared_ptr<McpServer> server =
            buildMcpKelzoServer(f.context().agent(), f.context().mcpDeviceLock(), &bridge);
        // The device id is passed as text. The patch names only x, so the other fields of the
        // component are to stay as they are.
        const Json arguments{{"device_id", "54"}, {"page_id", "main"}, {"component_id", "send"}, {"patch", Json{{"x", 60}}}};
        // The tool is called through mcp_invoke_tool, which takes the inner tool's name twice:
        // once to choose it and once in confirm_tool.
        const Json call{{"name", "mcp_invoke_tool"},
                        {"arguments", Json{{"name", "kv2_update_component"}, {"confirm_tool", "kv2_update_component"},
                                           {"arguments", arguments}}}};
        // A limit of 20 seconds is given because the call covers the whole path: finding the
        // device, changing the component and storing the layout.
        const auto response = waitTask(server->dispatch(Json{{"id", 1}, {"method", "tools/call"}, {"params", call}}),
                                       std::chrono::milliseconds(20000));
        // A tool that fails still answers with a "result", one whose isError is true, so both have
        // to be checked. The whole reply is printed on failure.
        QVERIFY2(response && response->contains("result") && !(*response)["result"].value("isError", false),
                 response ? response->dump().c_str() : "no reply");

        // One update has to give exactly one notice. It is narrow: only the components part is
        // set, with the page and the single component named, which lets the page move one control
        // and leave the rest.
        QCOMPARE(heard.size(), 1);
        QVERIFY(!heard.first().replacesContents());
        QCOMPARE(heard.first().parts, LayoutChange::Parts(LayoutChange::components));
        QCOMPARE(heard.first().pageId, QStringLiteral("main"));
        QCOMPARE(heard.first().componentIds, QStringList{"send"});
        QCOMPARE(page->pageView(), view.data());
        // The control moves from 10 to 60, while "power" is still at the place noted before the
        // call.
        QTRY_COMPARE(view->controlBox(QStringLiteral("send")).x(), 60);
        QCOMPARE(view->controlBox(QStringLiteral("power")), powerAt);
        // The agent's change is already stored, so the document is neither dirty nor waiting, and
        // the page offers no Save.
        QVERIFY(!page->document()->isDirty());
        QVERIFY(!page->document()->hasOutsideWriteWaiting());
        QVERIFY(!page->saveButton()->isVisible());
        f.screenshot(QStringLiteral("layout_page_agent_update_800"));
    }

    // Back with unsaved edits asks; each answer does what it says.
    void leavingWithUnsavedEditsAsks_data()
    {
        // leaves tells whether the page closes, storedEdit whether the renamed page is found in
        // the store afterwards. Only "save" does both.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("storedEdit");
        QTest::newRow("cancel") << int(UnsavedLayoutChoice::cancel) << false << false;
        QTest::newRow("discard") << int(UnsavedLayoutChoice::discard) << true << false;
        QTest::newRow("save") << int(UnsavedLayoutChoice::save) << true << true;
    }
    void leavingWithUnsavedEditsAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        QFETCH(bool, storedEdit);
        DevicePageFixture f;
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(42, "Hall", layoutText(*fixtureLayout(9, 9)))), kLayoutRoute));
        QVERIFY(page);
        QVERIFY(waitTask(page->setEditMode(true)));
        // The edit is made on a page that is not shown; leaving has to ask all the same.
        QVERIFY(page->document()->renamePage(QStringLiteral("second"), QStringLiteral("Renamed")));

        // False here means the pop was held back, not refused for good: the page asks first and
        // leaves by itself after Discard or Save.
        QVERIFY(!f.navigator()->maybePop());
        auto *dialog = waitForShownDialog<UnsavedLayoutDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Leave layout?"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("You have unsaved layout changes. Save them before leaving this device?"));
        // The dialog looks the same in all three rows, so one row takes the pictures.
        if (answer == int(UnsavedLayoutChoice::cancel)) {
            test::saveScreenshot(dialog, QStringLiteral("layout_page_unsaved_dialog"));
            f.screenshot(QStringLiteral("layout_page_unsaved_800"));
            f.resize(QSize(1920, 1080));
            f.screenshot(QStringLiteral("layout_page_unsaved_1920"));
        }
        click(dialog->button(UnsavedLayoutChoice(answer)));
        // Leaving can be waited for. Staying cannot, so for "cancel" the window is given time in
        // which a wrong pop would show before the depth is read.
        if (leaves)
            QTRY_COMPARE(f.navigator()->depth(), 1);
        else
            test::settle(f.window());
        // Depth 2 is the page on top of the first route, depth 1 the first route alone.
        QCOMPARE(f.navigator()->depth(), leaves ? 1 : 2);
        // Saves have to be finished before the store is read: "save" could otherwise be checked
        // too early, and after "discard" a late write would go unseen.
        QTRY_VERIFY(!f.context().layouts().hasPendingSaves());
        QCOMPARE(f.stored(42).layoutData.get().contains(QStringLiteral("Renamed")), storedEdit);
    }

    // A layout never stored offers the starter once; Blank stores it.
    void starterComesOnceForANeverStoredLayout()
    {
        DevicePageFixture f;
        // The record has no layout text, which marks a layout never stored. waitLoaded() is not
        // used because the loading state itself is to be seen first, and the page loads fully only
        // after the chooser is answered.
        auto *page = f.open<LayoutDevicePage>(stored(f, layoutRecord(43, "Fresh", QString())), kLayoutRoute);
        QVERIFY(page);
        QVERIFY(page->isLoading());
        f.screenshot(QStringLiteral("layout_page_loading_800"));
        {
            // A second window for the wide loading picture, closed again at the end of the block.
            // Its record has a stored layout, so it offers no starter of its own;
            // waitForShownDialog() searches the whole application and could otherwise find the
            // wrong chooser.
            DevicePageFixture wide(QSize(1920, 1080));
            auto *loading = wide.open<LayoutDevicePage>(stored(wide, layoutRecord(49, "Wide", layoutText(*fixtureLayout(9, 9)))), kLayoutRoute);
            QVERIFY(loading && loading->isLoading());
            wide.screenshot(QStringLiteral("layout_page_loading_1920"));
        }
        auto *chooser = waitForShownDialog<PageTemplateChooser>();
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Start this layout"));
        QVERIFY(chooser->blankButton()->isEnabled());
        QVERIFY(chooser->choiceButton(PageTemplateChoice::pageTemplate)->isEnabled());
        QVERIFY(chooser->choiceButton(PageTemplateChoice::kit)->isEnabled());
        test::saveScreenshot(chooser, QStringLiteral("layout_page_starter_chooser"));
        click(chooser->blankButton());
        QVERIFY(waitLoaded(page));
        // The report turns true once the blank layout has been written. That is what keeps the
        // chooser away on the next opening.
        QTRY_VERIFY(page->document()->readReport().hadStoredLayout);
        QVERIFY(!f.stored(43).layoutData.get().isEmpty());
        QCOMPARE(page->tabLabels(), (QStringList{"Page 1", "Commands", "Macros", "Variables"}));
        QCOMPARE(page->pageView()->message(), QStringLiteral("This layout is blank."));
        f.screenshot(QStringLiteral("layout_page_blank_800"));
        f.resize(QSize(1920, 1080));
        f.screenshot(QStringLiteral("layout_page_blank_1920"));

        // Reopened from the row as stored by now, with the same id.
        QVERIFY(f.navigator()->maybePop());
        QTRY_COMPARE(f.navigator()->depth(), 1);
        page = waitLoaded(f.open<LayoutDevicePage>(f.stored(43), kLayoutRoute));
        QVERIFY(page);

        test::settle(page);
        // Null is the expected answer, so this line always takes the full five seconds of the wait
        // when the test passes.
        QVERIFY(!waitForShownDialog<PageTemplateChooser>());
    }

    // The page opens at the layout's default zoom (clamped to 0.5..1.5);
    // the wheel zooms about the pointer only when the layout allows it.
    void zoomFollowsTheLayoutsSettings_data()
    {
        // canvasZoom is the raw JSON put under the key of that name; the row "absent" writes no
        // metadata. A zoom of 3 is held at 1.5, the text "yes" does not count as true, and a value
        // that is not a map leaves zoom 1 with the wheel off.
        QTest::addColumn<QString>("canvasZoom");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("wheelZooms");
        QTest::newRow("absent") << QString() << 1.0 << false;
        QTest::newRow("half, wheel on") << R"({"defaultZoom":0.5,"wheelZoomEnabled":true})" << 0.5 << true;
        QTest::newRow("beyond the range") << R"({"defaultZoom":3,"wheelZoomEnabled":"yes"})" << 1.5 << false;
        QTest::newRow("not a map") << R"("0.7")" << 1.0 << false;
    }
    void zoomFollowsTheLayoutsSettings()
    {
        QFETCH(QString, canvasZoom);
        QFETCH(double, zoom);
        QFETCH(bool, wheelZooms);
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        if (!canvasZoom.isEmpty())
            layout->metadata = Json{{"canvasZoom", Json::parse(canvasZoom.toStdString())}};
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(48, "Zoom", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);
        LayoutOperationPage *view = page->pageView();
        QCOMPARE(view->panZoom()->zoomLevel(), zoom);
        // Each of the four numbers is scaled and rounded by itself. The box 460, 10, 140, 48
        // becomes 230, 5, 70, 24 at 0.5 and 690, 15, 210, 72 at 1.5.
        const auto scaled = [](QRect box, double by) {
            return QRect(qRound(box.x() * by), qRound(box.y() * by), qRound(box.width() * by), qRound(box.height() * by));
        };
        QCOMPARE(view->controlBox(QStringLiteral("toggle")), scaled(QRect(460, 10, 140, 48), zoom));
        // The canvas maps in floating point, so the page's size is exact here: 380 by 210 at 0.5,
        // for example.
        QCOMPARE(view->canvas()->canvasToScreenRect(QRectF(0, 0, 760, 420)).size(), QSizeF(760 * zoom, 420 * zoom));
        // A page that fits the window is held at the origin.
        QTRY_COMPARE(view->panZoom()->panOffset(), QPointF(0, 0));
        if (QTest::currentDataTag() == QLatin1String("half, wheel on"))
            f.screenshot(QStringLiteral("layout_page_zoom_half_800"));

        // The wheel zooms only with free zoom, and scrolls otherwise; a page
        // that fits the window stays at the origin either way.
        QWidget *canvas = view->canvas();
        // Away from the origin on purpose. Zooming from 0.5 to 0.6 about this point would by
        // itself shift the page by 200 - 400 × 0.6 = -40 across and -20 down; the offset checked
        // below is zero because a page that fits is put back.
        const QPointF under(200, 100);
        // An angle delta of 120 is one notch of a common wheel, turned away from the user.
        QWheelEvent notch(under, canvas->mapToGlobal(under), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent() delivers the event before it returns, so the checks that follow need no
        // waiting.
        QApplication::sendEvent(canvas, &notch);
        // One notch adds 0.1 where the layout allows it, so 0.5 becomes 0.6. Elsewhere the level
        // stays, and an upward scroll has nowhere to go from the origin.
        const double after = wheelZooms ? zoom + 0.1 : zoom;
        QCOMPARE(view->panZoom()->zoomLevel(), after);
        QCOMPARE(view->panZoom()->panOffset(), QPointF(0, 0));
        QCOMPARE(view->controlBox(QStringLiteral("toggle")), scaled(QRect(460, 10, 140, 48), after));
        // The radio's options share its box at any zoom.
        const QList<LayoutButton *> options = view->control(QStringLiteral("radio"))->findChildren<LayoutButton *>();
        // Rounding must leave no gap and no overlap: at 0.6 the group of 280 is 168 wide, and its
        // two buttons have to add up to just that.
        QCOMPARE(options.at(0)->width() + options.at(1)->width(), view->control(QStringLiteral("radio"))->width());
    }

    // A page larger than the window pans by a drag on its empty canvas and
    // scrolls by the wheel (no free zoom here); the content never moves right
    // of or below its origin, nor further than its far corner allows.
    void largePagePansWithinItsContent()
    {
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        for (const ComponentPtr &component : std::as_const(layout->pages.at(0)->components))
            if (component->id == QLatin1String("send")) {
                // One control far out makes the page larger than the window. Its far corner lies
                // at 1900 + 140 = 2040 and 1400 + 48 = 1448.
                component->x = 1900;
                component->y = 1400;
            }
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(49, "Hall", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);
        LayoutOperationPage *view = page->pageView();
        QWidget *canvas = view->canvas();
        // The limit below is computed from the canvas size, so the canvas has to be laid out
        // first.
        QTRY_VERIFY(canvas->isVisible() && canvas->width() > 0);
        PanZoomController *panZoom = view->panZoom();
        // The smallest offset allowed: the far corner of the content plus 50 units of margin meets
        // the far corner of the canvas. On a canvas 800 wide that is 800 - 2090 = -1290 across.
        const QPointF farthest(canvas->width() - (1900 + 140 + 50.0), canvas->height() - (1400 + 48 + 50.0));
        // No control lies at this point, so a press here starts a pan and does not operate a
        // button.
        const QPoint empty(2, 2);

        // Dragging right and down from the origin would show space before the content, so the
        // offset stays at zero.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, empty);
        QTest::mouseMove(canvas, empty + QPoint(300, 200));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, empty + QPoint(300, 200));
        QCOMPARE(panZoom->panOffset(), QPointF(0, 0));

        // The button is still held after the first move, where the page has followed the pointer
        // one to one. The same drag then goes on far beyond the content and has to stop at the
        // limit.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, empty);
        QTest::mouseMove(canvas, empty - QPoint(300, 200));
        QCOMPARE(panZoom->panOffset(), QPointF(-300, -200));
        QTest::mouseMove(canvas, empty - QPoint(3000, 3000));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, empty - QPoint(3000, 3000));
        QCOMPARE(panZoom->panOffset(), farthest);
        QVERIFY(view->control(QStringLiteral("send")) && view->control(QStringLiteral("send"))->isVisible());
        f.screenshot(QStringLiteral("layout_page_panned_800"));

        const QPointF middle(canvas->width() / 2.0, canvas->height() / 2.0);
        // At zoom 1 without free zoom the notch scrolls. Upward means back towards the origin, so
        // y grows from its limit while x and the zoom stay.
        QWheelEvent up(middle, canvas->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &up);
        QCOMPARE(panZoom->panOffset().x(), farthest.x());
        QVERIFY(panZoom->panOffset().y() > farthest.y());
        QCOMPARE(panZoom->zoomLevel(), 1.0);
    }

    // A page set up before the first one closes keeps its own variables:
    // a reply captured for it still lands in its layout.
    void secondPageKeepsItsLiveVariables()
    {
        test::SocatEchoPeer echo;
        if (!echo.isListening())
            QSKIP("socat is not available");
        DevicePageFixture f;
        auto *first = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(44, "First", layoutText(*fixtureLayout(9, echo.port())))), kLayoutRoute));
        QVERIFY(first);
        // The second page is built directly and not through the navigator, so that both exist at
        // once and the first can close while the second goes on. Being declared after the fixture,
        // it is destroyed before the context it uses.
        DevicePageArguments arguments;
        arguments.deviceItem = stored(f, layoutRecord(45, "Second", layoutText(*fixtureLayout(9, echo.port()))));
        auto second = std::make_unique<LayoutDevicePage>(f.context(), arguments);
        second->resize(800, 600);
        second->show();
        QVERIFY(waitLoaded(second.get()));
        // Closing the first page is the point of the test: it must not take the second page's
        // variables with it.
        QVERIFY(f.navigator()->maybePop());
        QTRY_COMPARE(f.navigator()->depth(), 1);

        // "power" sends POWER=ON, the peer echoes it, and the capture puts "ON" into "reply",
        // which is at(1). The value is read from the second page's own document.
        click(second->pageView()->control(QStringLiteral("power")));
        QTRY_COMPARE_WITH_TIMEOUT(second->document()->layout().variables.at(1)->value(), Json("ON"), 5000);
    }

    // An agent's command for device B, refused while A's page is open, logs
    // in with B's own login command, though A's layout has one of that id.
    void agentCommandLogsInWithItsOwnLayout()
    {
        test::HttpPeer device;
        QVERIFY(device.listen());
        // Set by B's login path only. Had A's login been run, the device would go on refusing and
        // the reply would not end in "value".
        bool loggedIn = false;
        device.setHandler([&loggedIn](const test::HttpPeerRequest &request) {
            if (request.target == "/login-b")
                loggedIn = true;
            // The refusal comes with status 200, so it can be recognised only by its text. "LOGIN
            // first" matches the pattern log\s*in first with no space between the two parts and
            // without regard to case.
            if (request.target == "/data" && !loggedIn)
                return test::HttpPeerReply::text(200, "please LOGIN first");
            return test::HttpPeerReply::text(200, "value");
        });
        // Both layouts use the ids "login" and "data" and differ only in the login path, so the
        // path in the request list tells whose command was run.
        const auto withLogin = [&device](const QString &path) {
            auto layout = fixtureLayout(9, 9);
            CustomCommandOptions plain;
            plain.connectionStrategy = ConnectionStrategy::httpManaged;
            plain.responseType = QStringLiteral("text");
            layout->commands << LayoutCommand::custom(QStringLiteral("login"), QStringLiteral("Login"), Protocol::http,
                                                      path, PayloadFormat::string, kLoopbackIp, device.port(), plain);
            // Starts as a copy of the plain options and adds what to look for in a reply and which
            // command to run then. The login keeps the plain options, so its own reply starts no
            // further login.
            CustomCommandOptions refused = plain;
            refused.reauthCommandId = QStringLiteral("login");
            refused.reauthTriggerPattern = QStringLiteral("log\\s*in first");
            layout->commands << LayoutCommand::custom(QStringLiteral("data"), QStringLiteral("Data"), Protocol::http,
                                                      QStringLiteral("data"), PayloadFormat::string, kLoopbackIp,
                                                      device.port(), refused);
            return layoutText(*layout);
        };
        DevicePageFixture f;
        QVERIFY(waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(48, "A", withLogin("login-a"))), kLayoutRoute)));
        // B is stored but not opened; A's page is the only one on screen while B's command runs.
        stored(f, layoutRecord(49, "B", withLogin("login-b")));

        AppLayoutMcpBridge bridge(f.context());
        const QString reply = waitTask(bridge.executeCommand(QStringLiteral("49"), QStringLiteral("data"), McpCall{}));
        QVERIFY2(reply.endsWith(QLatin1String("value")), qPrintable(reply));
        QStringList lines;
        for (const test::HttpPeerRequest &request : device.requests())
            lines << QString::fromLatin1(request.method + ' ' + request.target);
        // The order shows the whole course: refused, B's login, then the same command again. No
        // request for A's login may appear among them.
        QCOMPARE(lines, (QStringList{"GET /data", "GET /login-b", "GET /data"}));
    }

    // Leaving A's page closes the pooled connections A's commands opened,
    // but not those B's commands use, also when both go to one device.
    void leavingClosesOnlyItsOwnConnections_data()
    {
        QTest::addColumn<bool>("sameDevice");
        QTest::newRow("own devices") << false;
        QTest::newRow("one device") << true;
    }
    void leavingClosesOnlyItsOwnConnections()
    {
        QFETCH(bool, sameDevice);
        test::TcpPeer deviceA(test::TcpPeer::Echo);
        test::TcpPeer deviceB(test::TcpPeer::Echo);
        // In the row "one device" both layouts address peer A, and peer B stays idle.
        const quint16 portB = sameDevice ? deviceA.port() : deviceB.port();
        DevicePageFixture f;
        auto *page = waitLoaded(
            f.open<LayoutDevicePage>(stored(f, layoutRecord(50, "A", layoutText(*fixtureLayout(9, deviceA.port())))), kLayoutRoute));
        QVERIFY(page);
        stored(f, layoutRecord(51, "B", layoutText(*fixtureLayout(9, portB))));
        ConnectionManager &pool = f.context().commandExecutor().tcpConnections();
        // Tells whether the pool lists a connection to this port. The status is not looked at: an
        // entry counts as long as it is there.
        const auto pooled = [&pool](quint16 port) {
            const QString key = ConnectionPool::keyOf(kLoopbackIp, port);
            for (const auto &[each, status] : pool.getConnectionStatuses())
                if (each == key)
                    return true;
            return false;
        };
        // The press on the page returns before the connection exists, hence the wait. The agent's
        // command below is awaited to its end, so its connection can be checked at once.
        click(page->pageView()->control(QStringLiteral("power")));
        QTRY_VERIFY(pooled(deviceA.port()));
        AppLayoutMcpBridge bridge(f.context());
        waitTask(bridge.executeCommand(QStringLiteral("51"), QStringLiteral("power"), McpCall{}));
        QVERIFY(pooled(portB));

        // Waiting until the page object is gone, and not just for the navigator, makes sure that
        // everything the page does on closing has happened before the pool is read.
        const QPointer<LayoutDevicePage> closing(page);
        QVERIFY(f.navigator()->maybePop());
        QTRY_VERIFY(!closing);
        // In the row "one device" this is the connection A used as well. It has to stay because
        // B's command still uses it.
        QVERIFY(pooled(portB));
        // With separate peers A's connection has to be gone from the pool. The peer sees the
        // closing a little later, so its count is waited for.
        if (!sameDevice) {
            QVERIFY(!pooled(deviceA.port()));
            QTRY_COMPARE(deviceA.closedConnections(), 1);
        }
        QCOMPARE(deviceB.closedConnections(), 0);
    }

    // Sync runs the macro named by "syncMacroId" over the layout's own
    // variables behind its overlay, which its time-out removes while the
    // macro still runs; the value it set is stored. Without the entry or
    // the macro it says why.
    void syncRunsTheLayoutsSyncMacro_data()
    {
        // "gone" is an id that no macro in the layout has, which gives a message other than the
        // one for an entry not set.
        QTest::addColumn<QString>("syncId");
        QTest::addColumn<QString>("message");
        QTest::newRow("runs") << QStringLiteral("sync") << QStringLiteral("Sync completed");
        QTest::newRow("no entry") << QString() << QStringLiteral("No Sync macro defined");
        QTest::newRow("deleted macro") << QStringLiteral("gone") << QStringLiteral("Sync macro not found");
    }
    void syncRunsTheLayoutsSyncMacro()
    {
        QFETCH(QString, syncId);
        QFETCH(QString, message);
        DevicePageFixture f;
        auto layout = fixtureLayout(9, 9);
        // The two times make the window the test looks into: the overlay goes after 300 ms, and
        // the step sets "mode" only after 1200 ms. Between them the overlay has gone and the
        // variable is still "a". Bringing the times closer would make that check depend on the
        // speed of the machine.
        layout->macros << LayoutMacro::fromJson(Json{
            {"id", "sync"},
            {"name", "Sync"},
            {"showOverlay", true},
            {"overlayTimeoutMs", 300},
            {"overlayMessage", "Reading the room"},
            {"steps", Json::array({Json{{"delayMs", 1200}, {"setVariableId", "mode"}, {"setVariableValue", "synced"}}})}});
        layout->metadata = Json{{"syncMacroId", syncId}};
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(46, "Studio", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);

        QTRY_VERIFY(page->pageView()->canvas() && page->pageView()->canvas()->isVisible());
        // The task is kept and not awaited, because the overlay can be seen only while the macro
        // runs. It has to be there as soon as the call returns, which is why the canvas is waited
        // for first.
        auto sync = page->runSyncMacro();
        if (syncId == QLatin1String("sync")) {
            QVERIFY(page->syncOverlay() && page->syncOverlay()->isVisible());
            QCOMPARE(page->syncOverlay()->findChild<QLabel *>(QStringLiteral("macroOverlayMessage"))->text(),
                     QStringLiteral("Reading the room"));
            f.screenshot(QStringLiteral("layout_page_sync_overlay_800"));
            f.resize(QSize(1920, 1080));
            // The overlay covers the whole window and follows when it is resized.
            QCOMPARE(page->syncOverlay()->size(), f.window()->size());
            f.screenshot(QStringLiteral("layout_page_sync_overlay_1920"));
            QTRY_VERIFY(!page->syncOverlay());
            // Still the old value: removing the overlay did not end the macro, nor did it set the
            // variable early.
            QCOMPARE(page->document()->layout().variables.at(0)->value(), Json("a"));
        }
        // Returns when the macro has ended, or at once with a message in the rows where there is
        // none to run. The message is read only after that.
        waitTask(std::move(sync));
        QCOMPARE(f.message(), message);
        QVERIFY(!page->syncOverlay());
        if (syncId == QLatin1String("sync")) {
            QCOMPARE(page->document()->layout().variables.at(0)->value(), Json("synced"));
            // The text control is bound to "mode", so the new value has to show on the page as
            // well as in the document.
            QCOMPARE(qobject_cast<LayoutText *>(page->pageView()->control(QStringLiteral("modeText")))->shownText(),
                     QStringLiteral("synced"));
            QTRY_VERIFY(f.stored(46).layoutData.get().contains(QStringLiteral("\"synced\"")));
        }
    }

    // The overflow menu opens the media library over the open layout, which
    // then counts that layout's use of the images.
    void menuOpensTheMediaLibrary()
    {
        DevicePageFixture f;
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(47, "Lobby", layoutText(*fixtureLayout(9, 9)))), kLayoutRoute));
        QVERIFY(page);
        QMenu *menu = page->menuButton()->menu();
        // Sent by hand so that entries made at opening exist without a popup on screen.
        Q_EMIT menu->aboutToShow();
        const QList<QAction *> entries = menu->actions();
        // The entry is found by its visible text, with the ellipsis as one character, so a change
        // of the label has to be made here too.
        const auto library = std::find_if(entries.begin(), entries.end(),
                                          [](QAction *a) { return a->text() == QStringLiteral("Media library…"); });
        QVERIFY(library != entries.end());
        (*library)->trigger();
        media::MediaManagerPage *shown = nullptr;
        // The assignment sits inside the condition, so each attempt looks at the top route again
        // and shown ends up set to the page that passed. The extra parentheses mark the assignment
        // as intended.
        QTRY_VERIFY((shown = qobject_cast<media::MediaManagerPage *>(f.navigator()->top())));
        // Opened from the menu the library is there to manage images, not to pick one for a
        // control, and it knows of the open layout when it counts their use.
        QVERIFY(!shown->pickMode());
        QVERIFY(shown->liveLayoutAware());
    }

    // A refused command runs its login command through the open page; a
    // login with a URL of its own goes to that URL (Apache with Basic
    // authentication), not to the refused device, and the refused command
    // is sent again only after the login worked.
    void loginCommandWithItsOwnUrlReachesIt_data()
    {
        // deviceLines is what the refused device is expected to receive: the second request
        // appears only if the login was accepted.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("deviceLines");
        QTest::newRow("accepted") << QStringLiteral("secret") << QStringList{"GET /data", "GET /data"};
        QTest::newRow("refused") << QStringLiteral("wrong") << QStringList{"GET /data"};
    }
    void loginCommandWithItsOwnUrlReachesIt()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, deviceLines);
        test::ApachePeer apache;
        // Skipped with the peer's own reason where Apache cannot be started.
        if (!apache.start(QStringLiteral("operator"), QStringLiteral("secret")))
            QSKIP(qPrintable(apache.error()));
        test::HttpPeer device;
        QVERIFY(device.listen());
        int dataRequests = 0;
        // Only requests for /data are counted, since the left side of the condition is tested
        // first. The first is refused and later ones are answered. The device knows nothing of the
        // login, so a second request shows that the executor took it as successful.
        device.setHandler([&dataRequests](const test::HttpPeerRequest &request) {
            if (request.target == "/data" && ++dataRequests == 1)
                return test::HttpPeerReply::text(200, "please LOGIN first");
            return test::HttpPeerReply::text(200, "value");
        });

        auto layout = fixtureLayout(9, 9);
        CustomCommandOptions refused;
        refused.connectionStrategy = ConnectionStrategy::httpManaged;
        refused.responseType = QStringLiteral("text");
        refused.reauthCommandId = QStringLiteral("login");
        refused.reauthTriggerPattern = QStringLiteral("log\\s*in first");
        layout->commands << LayoutCommand::custom(QStringLiteral("data"), QStringLiteral("Data"), Protocol::http,
                                                  QStringLiteral("data"), PayloadFormat::string, kLoopbackIp, device.port(),
                                                  refused);
        CustomCommandOptions login;
        login.connectionStrategy = ConnectionStrategy::httpManaged;
        login.responseType = QStringLiteral("text");
        // Basic authentication sends user and password joined by a colon in Base64. The row's
        // password therefore decides whether Apache accepts the login.
        login.httpHeaders = Json{{"Authorization", "Basic " + QStringLiteral("operator:%1").arg(password).toUtf8().toBase64()}};
        // The full URL stands where the other commands have a host, and no port is given. If the
        // login went to the refused device instead, an extra line would appear in that device's
        // list.
        layout->commands << LayoutCommand::custom(QStringLiteral("login"), QStringLiteral("Login"), Protocol::http,
                                                  QString(), PayloadFormat::string,
                                                  apache.url(QStringLiteral("/secure/status.txt")), std::nullopt, login);
        // Placed in free space: below the picture, which ends at 268, and left of the camera,
        // which begins at 160.
        layout->pages.first()->components << make(box("button", "data", 10, 290), {{"text", "Data"}, {"commandId", "data"}});
        DevicePageFixture f;
        auto *page = waitLoaded(f.open<LayoutDevicePage>(stored(f, layoutRecord(47, "Rack", layoutText(*layout))), kLayoutRoute));
        QVERIFY(page);

        click(page->pageView()->control(QStringLiteral("data")));
        CommandExecutor &executor = f.context().commandExecutor();
        // The executor is also idle before the press has taken effect, so the first request is
        // waited for; otherwise the next line could pass at once.
        QTRY_VERIFY(dataRequests > 0);
        // Both conditions are needed: while the login is under way the executor may hold the
        // refused command back. Only when neither holds is the list of requests complete, also in
        // the row where nothing more is sent.
        QTRY_VERIFY_WITH_TIMEOUT(!executor.isBusy() && !executor.blockedWaitingReauth(), 10000);
        QStringList lines;
        for (const test::HttpPeerRequest &request : device.requests())
            lines << QString::fromLatin1(request.method + ' ' + request.target);
        QCOMPARE(lines, deviceLines);
    }
};

QTEST_MAIN(TestLayoutDevicePage)
#include "tst_layout_device_page_peer.moc"
