// The hub page's member operations driven from its menus and dialogs:
// claiming stored remotes (one of them taken from another hub), adding remotes
// by address with the dialog's checks, forgetting a pairing, removing members
// and the default, a member's pad holding the pool off that member (a Roku on
// its fake ECP server), and saves the device store refuses.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "core/data/product_data.h"
#include "core/remotes/hub/hub_records.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/remote_member_reachability.h"
#include "peers/roku/fake_roku_ecp.h"
#include "platform/app_paths.h"
#include "support/fake_remote_controller.h"
#include "support/ui/device_page_fixture.h"
#include "ui/base/navigator.h"
#include "ui/remotes/hub/hub_add_existing_dialog.h"
#include "ui/remotes/hub/hub_batch_add_dialog.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/hub_message_bar.h"
#include "ui/remotes/hub/main_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::hub;
using namespace kelzo::test;

namespace hub_members_test {

// Product ids as the records store them, in text form. They are compared as strings with a
// record's kvId and, in the brand menu, with the data of a menu entry.
const QString kRoku = QStringLiteral("-10");
const QString kLg = QStringLiteral("-12");
const QString kSamsung = QStringLiteral("-11");

// Rokus get their real controller (and reachability probe); every other kind
// a fake one that is always reachable.
void installFakeKinds(RemoteControllerPool &pool)
{
    // Choosing by kind lets one hub mix both sorts: the Roku goes through real network code to the
    // fake ECP server, while an LG or Samsung record needs nothing listening at its address. The
    // fake is set to ready before it is handed out, so a send does not have to wait for a
    // connection.
    pool.setControllerFactory([](const DeviceItem &record) -> std::unique_ptr<RemoteController> {
        if (record.kvId.get() == kRoku)
            return createRemoteController(record);
        auto controller = std::make_unique<FakeRemoteController>();
        controller->set(RemoteConnectionState::ready);
        return controller;
    });
    // The probe is a coroutine, so it takes the record by value: the copy lives in the coroutine
    // frame and stays valid while the real probe is awaited. The lambda captures nothing, which
    // matters because a coroutine's captures would belong to the lambda object and not to the
    // frame.
    pool.setProbe([](DeviceItem record, int timeout_ms) -> QCoro::Task<bool> {
        if (record.kvId.get() == kRoku)
            co_return co_await RemoteMemberReachability::probe(record, timeout_ms);
        co_return true;
    });
}

// Gives null when no modal widget is open and also when the open one is of another type. That
// makes it usable as the condition of QTRY_VERIFY, which polls until the wanted dialog has
// appeared or, negated, has gone.
template <typename Dialog>
Dialog *modalDialog()
{
    return qobject_cast<Dialog *>(QApplication::activeModalWidget());
}

// Types the text; a line break is a press of Return.
void typeLines(QWidget *field, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines[i]);
    }
}

// A click on the tick's box.
void clickTick(QCheckBox *tick)
{
    // A checkbox reacts only to clicks on its box and label, and in a wide row the widget's
    // centre, where mouseClick aims by default, can lie beyond the label. Eight pixels from the
    // left edge at half height hits the box.
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
}

// Looks an entry up by its data and not by its visible text, so a reworded label does not break
// the tests. The result is null when no entry carries the value; callers that trigger the result
// directly count on the entry being there.
QAction *menuEntry(QMenu *menu, const QString &value)
{
    for (QAction *action : menu->actions())
        if (action->data().toString() == value)
            return action;
    return nullptr;
}

} // namespace hub_members_test

using namespace hub_members_test;

// QtTest calls init() and cleanup() around each test function and each of its data rows, so a row
// starts with a new fixture and stores its own records. Most tests follow one path: store members
// and a hub, open the hub page, act through its menus or dialogs, wait for the message or for the
// stored change, wait until the page is no longer busy, then compare the stored hub record.
class TestRemoteHubMembersPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;

    // Valid only between init() and cleanup(), as the context belongs to the fixture.
    AppContext &context() { return m_fixture->context(); }
    RemoteControllerPool &pool() { return RemoteHub::of(context()).pool(); }

    // Writes one record and returns its id, which the tests use to name members. The optional data
    // is the record's JSON text, for example a clientKey for a remote that counts as paired.
    qint64 store(const QString &kvId, const QString &tag, const QString &ip, const QString &data = QString())
    {
        return storeRecord(context(), hubRecord(kvId, tag, ip, data));
    }
    // A hub is an ordinary device record of kind "-13" without an address; its members and default
    // sit in its data. The member order is kept and is part of what the tests compare. Without a
    // defaultId the hub starts with no default given.
    qint64 storeHub(const QString &tag, const QList<qint64> &members, std::optional<qint64> defaultId = std::nullopt)
    {
        return storeRecord(context(), hubRecord("-13", tag, QString(), hubData(members, defaultId)));
    }
    // The page is built from the record as it is stored at this moment. Tests that change the
    // store afterwards rely on this to make the page's view out of date.
    MainPage *open(qint64 hubId)
    {
        return m_fixture->open<MainPage>(storedRecord(context(), hubId), QStringLiteral("/MainPageRemoteHub"));
    }
    // Reads the member list from the stored hub record and not from the page, so a comparison with
    // it proves that the change was written and not merely shown.
    QList<qint64> membersOf(qint64 hubId) { return RemoteHubStore::memberIdsOf(m_fixture->stored(hubId)); }
    static QString lastMessage(MainPage *page)
    {
        // The newest message may still be queued behind the one on display. The last pending one
        // is therefore taken first, and the current one only when the queue is empty.
        const QStringList pending = page->messageBar()->pending();
        return pending.isEmpty() ? page->messageBar()->current() : pending.last();
    }
    // Runs a member menu entry of the row, as a click on it does.
    static void memberMenu(MainPage *page, qint64 id, const QString &value)
    {
        // The row must exist for this id. The menu is built for this one use and released with
        // deleteLater, so it outlives the handlers that trigger() runs. Triggering a disabled
        // action does nothing, hence the enabled check, which reports the entry's value. A failed
        // QVERIFY2 here ends only this helper: the failure is recorded, but the calling test goes
        // on.
        QMenu *menu = page->rail()->row(id)->buildMenu(page);
        QAction *action = menuEntry(menu, value);
        QVERIFY2(action && action->isEnabled(), qPrintable(value));
        action->trigger();
        menu->deleteLater();
    }
    // The device store refuses every later write of this record, as a failing disk would.
    void failWritesOf(qint64 id)
    {
        {
            // The trigger is added over a second connection with its own name, so the connection
            // the store uses is not replaced. The inner block matters: the database and query
            // objects must be destroyed before removeDatabase, or Qt warns that the connection is
            // still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hubSaboteur"));
            db.setDatabaseName(KvStore::dataFilePath(context().paths().documents(), DeviceData::kDevicesBox));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The trigger is kept in the database file, so it also acts on the store's own
            // connection. It aborts only inserts whose key is this id; other records can still be
            // written. It must be added after the record itself was stored, since that first
            // insert would be refused too.
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER hub_fail_write BEFORE INSERT ON entries WHEN NEW.key = %1 "
                                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                   .arg(id)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("hubSaboteur"));
    }

private Q_SLOTS:
    void init()
    {
        // The order counts: the controller pool is reached through the fixture's context, so the
        // fixture comes first, and the fakes are installed before a test opens a page that could
        // ask the pool for a controller.
        m_fixture = std::make_unique<DevicePageFixture>();
        QVERIFY(waitTask(context().catalog().getAllProduct()));
        installFakeKinds(pool());
    }
    void cleanup()
    {
        // A test that fails halfway returns with its dialog still open. Closing it first keeps it
        // from outliving the page under it, and from being taken for the next test's dialog by
        // modalDialog().
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        m_fixture.reset();
    }

    // Two remotes claimed in the order they were ticked; one of them another
    // hub took while the dialog was open, and that hub loses it.
    void claimTwoRemotes()
    {
        // Den is already in this hub and Lounge in the other one, so only Bar and Attic are
        // unclaimed.
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 bar = store(kSamsung, QStringLiteral("Bar"), QStringLiteral("127.0.96.2"));
        const qint64 attic = store(kLg, QStringLiteral("Attic"), QStringLiteral("127.0.96.3"));
        const qint64 lounge = store(kLg, QStringLiteral("Lounge"), QStringLiteral("127.0.96.4"));
        const qint64 ours = storeHub(QStringLiteral("Bar hub"), {den});
        const qint64 theirs = storeHub(QStringLiteral("Lobby hub"), {lounge});
        MainPage *page = open(ours);
        QVERIFY(page);

        menuEntry(page->addMenu(), QStringLiteral("existing"))->trigger();
        QTRY_VERIFY(modalDialog<HubAddExistingDialog>());
        HubAddExistingDialog *dialog = modalDialog<HubAddExistingDialog>();
        // tick() gives null for a remote the dialog does not offer. Members of this hub and
        // members of another hub are both left out.
        QVERIFY(dialog->tick(bar) && dialog->tick(attic));
        QVERIFY(!dialog->tick(den) && !dialog->tick(lounge));
        QCOMPARE(dialog->addButton()->text(), QStringLiteral("Add (0)"));
        QVERIFY(!dialog->addButton()->isEnabled());
        // Select all picks in list order, Bar then Attic. The picks are then cleared and ticked
        // the other way round, so that the final member order can show whether the ticking order
        // was kept.
        QTest::mouseClick(dialog->selectAllButton(), Qt::LeftButton);
        QCOMPARE(dialog->pickedIds(), (QList<qint64>{bar, attic}));
        QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
        QVERIFY(!dialog->addButton()->isEnabled());
        clickTick(dialog->tick(attic));
        clickTick(dialog->tick(bar));
        QCOMPARE(dialog->addButton()->text(), QStringLiteral("Add (2)"));
        saveScreenshot(dialog, QStringLiteral("remote_hub_add_existing_dialog"));

        // Another screen gives Bar to the other hub meanwhile.
        DeviceItem lobby = storedRecord(context(), theirs);
        // The open dialog still holds its two picks, and one of them now belongs to the Lobby hub.
        QVERIFY(waitTask(RemoteHubStore::claimRemotes(context().devices(), lobby, {bar})));
        QCOMPARE(membersOf(theirs), (QList<qint64>{lounge, bar}));

        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(!modalDialog<HubAddExistingDialog>());
        QTRY_COMPARE(lastMessage(page), QStringLiteral("Added 2 remote(s)"));
        // Checked once without retrying: by the time the success message is there, the page must
        // have left its busy state.
        QVERIFY(!page->busy());
        // Attic comes before Bar because it was ticked first, and both follow the existing member.
        QCOMPARE(membersOf(ours), (QList<qint64>{den, attic, bar}));
        // Claiming Bar also took it out of the Lobby hub, so no remote ends up in two hubs.
        // Lounge, which was not picked, stays.
        QCOMPARE(membersOf(theirs), QList<qint64>{lounge});
        QCOMPARE(page->members().size(), 3);
        QCOMPARE(page->subtitle(), QStringLiteral("3 remotes · all"));

        // Nothing is left to claim: no dialog opens.
        menuEntry(page->addMenu(), QStringLiteral("existing"))->trigger();
        QTRY_COMPARE(lastMessage(page), QStringLiteral("No unclaimed remotes. Add a new remote first."));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The dialog's checks, in the order it makes them; an accepted input
    // closes it with its addresses without repeats.
    void batchDialogChecks_data()
    {
        // One row holds the typed input, the help text and button label expected before
        // submitting, the expected error, and the addresses of an accepted input. An empty error
        // marks a row that must be accepted; rows with an error leave the last column empty.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("accepted");
        // Commas, semicolons and line breaks all separate. Three addresses are typed and two are
        // different, so the count is 2, the help mentions duplicates, and the result keeps the
        // order of first appearance.
        QTest::newRow("repeats and separators")
            << "10.0.0.5,\n\n10.0.0.5;10.0.0.6" << "2 unique address(es) — duplicates ignored" << "Add 2 remote(s)"
            << "" << QStringList{"10.0.0.5", "10.0.0.6"};
        QTest::newRow("one address") << " 10.0.0.9 " << "1 unique address(es)" << "Add 1 remote(s)" << ""
                                     << QStringList{"10.0.0.9"};
        // Separators alone count as no address: the help label is hidden, which the test reads as
        // an empty text, and the button falls back to its label without a number.
        QTest::newRow("nothing typed") << " ,; " << "" << "Add remotes" << "Enter at least one IP address"
                                       << QStringList{};
        // The count is taken before the addresses are checked, so an invalid address still gives
        // "Add 1 remote(s)" and is refused only on submit.
        QTest::newRow("leading zero") << "192.168.1.010" << "1 unique address(es)" << "Add 1 remote(s)"
                                      << "Invalid IP: 192.168.1.010" << QStringList{};
        QTest::newRow("first number 0") << "10.0.0.9 0.1.2.3" << "2 unique address(es)" << "Add 2 remote(s)"
                                        << "Invalid IP: 0.1.2.3" << QStringList{};
        QTest::newRow("invalid reported before in use")
            << "10.0.0.7\n300.1.1.1" << "2 unique address(es)" << "Add 2 remote(s)" << "Invalid IP: 300.1.1.1"
            << QStringList{};
        QTest::newRow("in use by a device that is no remote")
            << "10.0.0.9, 10.0.0.7" << "2 unique address(es)" << "Add 2 remote(s)" << "IP already in use: 10.0.0.7"
            << QStringList{};
    }
    void batchDialogChecks()
    {
        QFETCH(QString, input);
        QFETCH(QString, help);
        QFETCH(QString, button);
        QFETCH(QString, error);
        QFETCH(QStringList, accepted);
        // Kind 612 is none of the remote kinds used here. Its address must still count as taken,
        // because the check covers all stored devices.
        store(QStringLiteral("612"), QStringLiteral("Rack switch"), QStringLiteral("10.0.0.7"));
        HubBatchAddDialog dialog(context().devices());
        // The dialog is shown and not run with exec(), so control comes back here and the object,
        // which lives on the stack, can still be inspected after it has closed.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.brandBox()->currentText(), QStringLiteral("TCL Google TV"));
        // The text is typed key by key because Return in the address field has to start a new line
        // there and must not submit the dialog.
        typeLines(dialog.addressField(), input);
        // isVisibleTo(&dialog) tells whether the label itself is hidden, whatever the state of the
        // window. The same call on the error label below therefore still gives a useful answer
        // once an accepted input has closed the dialog.
        QCOMPARE(dialog.helpLabel()->isVisibleTo(&dialog) ? dialog.helpLabel()->text() : QString(), help);
        QCOMPARE(dialog.submitButton()->text(), button);
        QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        QCOMPARE(dialog.error(), error);
        QCOMPARE(dialog.errorLabel()->isVisibleTo(&dialog), !error.isEmpty());
        QCOMPARE(dialog.isVisible(), !error.isEmpty());
        if (error.isEmpty()) {
            // The result is read only on the accepted path, where the dialog has set one. Kind
            // "-14" belongs to the brand the box starts with, TCL Google TV.
            QCOMPARE(dialog.result()->addresses, accepted);
            QCOMPARE(dialog.result()->kvId, QStringLiteral("-14"));
            return;
        }
        // Typing removes the error and keeps the input.
        QTest::keyClick(dialog.addressField(), Qt::Key_Space);
        QVERIFY(!dialog.errorLabel()->isVisibleTo(&dialog));
        // The cursor is still at the end of the typed text, so the space is appended and the rest
        // must be unchanged, line breaks included.
        QCOMPARE(dialog.addressField()->toPlainText(), input + QLatin1Char(' '));
    }

    // Three addresses through the page: an invalid one and one in use are
    // refused in the dialog, then three new ones become Roku members.
    void batchAddThreeAddresses()
    {
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        // Stored but not a member of the hub: its address is taken all the same.
        store(kSamsung, QStringLiteral("Stored TV"), QStringLiteral("127.0.96.20"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den});
        MainPage *page = open(hub);
        QVERIFY(page);

        menuEntry(page->addMenu(), QStringLiteral("batch"))->trigger();
        QTRY_VERIFY(modalDialog<HubBatchAddDialog>());
        HubBatchAddDialog *dialog = modalDialog<HubBatchAddDialog>();
        dialog->brandBox()->setCurrentIndex(dialog->brandBox()->findText(QStringLiteral("Roku")));
        typeLines(dialog->addressField(), QStringLiteral("127.0.96.21\n127.0.96.300\n127.0.96.20"));
        // Return submits when the focus is outside the address field, here on the brand box.
        QTest::keyClick(dialog->brandBox(), Qt::Key_Return);
        QCOMPARE(dialog->error(), QStringLiteral("Invalid IP: 127.0.96.300"));
        saveScreenshot(dialog, QStringLiteral("remote_hub_batch_add_dialog_error"));
        dialog->addressField()->setPlainText(QStringLiteral("127.0.96.21\n127.0.96.22\n127.0.96.20"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->error(), QStringLiteral("IP already in use: 127.0.96.20"));
        QVERIFY(dialog->isVisible());
        // A refused input must leave the stored hub as it was.
        QCOMPARE(membersOf(hub), QList<qint64>{den});

        dialog->addressField()->setPlainText(QStringLiteral("127.0.96.21, 127.0.96.22, 127.0.96.23"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Add 3 remote(s)"));
        saveScreenshot(dialog, QStringLiteral("remote_hub_batch_add_dialog"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(page), QStringLiteral("Added 3 remote(s) — open each to complete pairing"));
        QTRY_VERIFY(!page->busy());
        const QList<DeviceItem> members = page->members();
        QCOMPARE(members.size(), 4);
        QStringList tags;
        // The first member is Den, which was there before; the three after it are the new ones, in
        // the order typed and named by brand and address.
        for (const DeviceItem &member : members.mid(1)) {
            tags << member.tag.get();
            QCOMPARE(member.kvId.get(), kRoku);
        }
        QCOMPARE(tags, (QStringList{"Roku 127.0.96.21", "Roku 127.0.96.22", "Roku 127.0.96.23"}));
        QCOMPARE(membersOf(hub).size(), 4);
    }

    // Another window stores one of the addresses after the dialog checked
    // them (its record written, the list's reload still to come): the batch
    // stores the other address only, claims it, and says which one it left
    // out and why.
    void batchAddLeavesOutAnAddressStoredMeanwhile()
    {
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den});
        MainPage *page = open(hub);
        QVERIFY(page);
        DeviceData &devices = context().devices();

        menuEntry(page->addMenu(), QStringLiteral("batch"))->trigger();
        QTRY_VERIFY(modalDialog<HubBatchAddDialog>());
        HubBatchAddDialog *dialog = modalDialog<HubBatchAddDialog>();
        dialog->brandBox()->setCurrentIndex(dialog->brandBox()->findText(QStringLiteral("Roku")));
        dialog->addressField()->setPlainText(QStringLiteral("127.0.96.21, 127.0.96.22"));
        // The record is kept in a local variable because the insert is still running while the
        // test goes on; the task is awaited further down.
        DeviceItem elsewhere = hubRecord(kSamsung, QStringLiteral("Lobby TV"), QStringLiteral("127.0.96.22"));
        QCoro::Task<bool> otherWindow = devices.insertDevice(elsewhere);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(page),
                     QStringLiteral("Added 1 of 2 remote(s): 127.0.96.22 already in the device list (stored meanwhile "
                                    "from another window or by an agent), so not added again"));
        QTRY_VERIFY(!page->busy());
        QVERIFY(waitTask(std::move(otherWindow)));
        // Reloads the list from the store, so the comparison below sees what was really written by
        // both sides.
        QVERIFY(waitTask(devices.getAllDevice()));
        QStringList stored;
        for (const DeviceItem &record : std::as_const(devices.allDevices))
            if (record.ipaddr.isSet() && record.ipaddr.get().startsWith(QLatin1String("127.0.96.2")))
                stored << record.tag.get();
        stored.sort();
        QCOMPARE(stored, (QStringList{"Lobby TV", "Roku 127.0.96.21"}));
        const QList<DeviceItem> members = RemoteHubStore::membersOf(m_fixture->stored(hub), devices.allDevices);
        // Den and the one new Roku. The Lobby TV belongs to the other window and must not be
        // claimed for this hub.
        QCOMPARE(members.size(), 2);
        QCOMPARE(members.at(1).tag.get(), QStringLiteral("Roku 127.0.96.21"));
    }

    // Two finds & adds of one decoder at once (another window's, whose write
    // lands first with its reload still to come, and this page's): the
    // decoder is stored once, in the other window's hub, and the page says
    // why it did not add it.
    void twoFindAndAddsAtOnceStoreOne()
    {
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den});
        const qint64 lobby = storeHub(QStringLiteral("Lobby hub"), {});
        MainPage *page = open(hub);
        QVERIFY(page);
        DeviceData &devices = context().devices();
        // Both sides find the first decoder and only this page finds the second, so one of them
        // collides and the other must still be added.
        const QList<FoundIp694Decoder> found{
            FoundIp694Decoder{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("127.0.96.31"), QStringLiteral("Wall")},
            FoundIp694Decoder{QStringLiteral("AA:BB:CC:DD:EE:02"), QStringLiteral("127.0.96.32"), std::nullopt}};
        DeviceItem lobbyRecord = m_fixture->stored(lobby);
        // Started first and not awaited yet, so its write is ahead of the page's. Awaiting it here
        // would reload the list and take away the overlap the test is about.
        auto otherWindow = RemoteHubStore::createIp694RemotesForHub(devices, context().catalog(), lobbyRecord, {found.first()});
        waitTask(page->addFoundIp694(found));
        waitTask(std::move(otherWindow));
        QTRY_COMPARE(lastMessage(page),
                     QStringLiteral("Claimed 1 KV-IP694TR unit(s) — set sources below: 127.0.96.31 already in the device "
                                    "list (stored meanwhile from another window or by an agent), so not added again"));
        QVERIFY(waitTask(devices.getAllDevice()));
        // The map keeps one id per address, so a decoder stored twice would vanish in it. The
        // separate counter shows such a repeat: it must be exactly 2.
        QHash<QString, qint64> stored;
        int records = 0;
        for (const DeviceItem &record : std::as_const(devices.allDevices))
            if (record.ipaddr.get().startsWith(QLatin1String("127.0.96.3"))) {
                stored.insert(record.ipaddr.get(), record.id.get());
                ++records;
            }
        QCOMPARE(records, 2);
        QCOMPARE(membersOf(hub), (QList<qint64>{den, stored.value(QStringLiteral("127.0.96.32"))}));
        QCOMPARE(membersOf(lobby), QList<qint64>{stored.value(QStringLiteral("127.0.96.31"))});
    }

    // The page goes (Back, and freed at once) while the insert of new remotes
    // waits for the store's reload: nothing is written into the page that
    // went, and the remotes are stored and claimed for the hub, and only for it.
    void pageGoneWhileTheInsertReloads_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("by address") << "batch";
        QTest::newRow("found KV-IP694TR units") << "found";
    }
    void pageGoneWhileTheInsertReloads()
    {
        QFETCH(QString, how);
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den});
        // A QPointer turns null when the page is destroyed, which is how the test sees that the
        // page has gone.
        QPointer<MainPage> page = open(hub);
        QVERIFY(page);
        DeviceData &devices = context().devices();
        // Two records are stored so far, Den and the hub. A reload that brings more than two is
        // the first to hold the new remotes.
        const qsizetype before = devices.allDevices.size();
        // The reload that first holds the new records is the insert's own: the
        // page goes as it lands, before the insert goes on.
        connect(&devices.deviceListVersion, &NotifyingInt::changed, page, [&devices, before, navigator = m_fixture->navigator()] {
            if (devices.allDevices.size() <= before)
                return;
            QWidget *top = navigator->top();
            navigator->pop();
            delete top;
        });

        // Only the "found" row has a task the test can hold. In the "batch" row the dialog's
        // submit starts the work inside the page, so its end can only be seen in the stored hub.
        std::optional<QCoro::Task<>> adding;
        if (how == QLatin1String("batch")) {
            menuEntry(page->addMenu(), QStringLiteral("batch"))->trigger();
            QTRY_VERIFY(modalDialog<HubBatchAddDialog>());
            HubBatchAddDialog *dialog = modalDialog<HubBatchAddDialog>();
            dialog->addressField()->setPlainText(QStringLiteral("127.0.96.21, 127.0.96.22"));
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        } else {
            adding.emplace(page->addFoundIp694({FoundIp694Decoder{QStringLiteral("11-22-33-44-55-66-00-00"),
                                                                  QStringLiteral("127.0.96.21"), QStringLiteral("Bar")},
                                                FoundIp694Decoder{QString(), QStringLiteral("127.0.96.22"), std::nullopt}}));
        }
        QTRY_VERIFY(!page);
        // The work must run to its end although the page that started it has been deleted, so the
        // task is awaited after that.
        if (adding)
            waitTask(std::move(*adding));
        // Retried because in the "batch" row there is no task to await: the claim is written some
        // time after the page has gone.
        QTRY_COMPARE(membersOf(hub).size(), 3);
        const QList<DeviceItem> members = RemoteHubStore::membersOf(m_fixture->stored(hub), devices.allDevices);
        QCOMPARE(members.size(), 3);
        QCOMPARE(members.at(0).id.get(), den);
        QCOMPARE(members.at(1).ipaddr.get(), QStringLiteral("127.0.96.21"));
        QCOMPARE(members.at(2).ipaddr.get(), QStringLiteral("127.0.96.22"));
        // No record other than this hub may carry a member list, so a claim written into the wrong
        // record would be caught by its tag.
        for (const DeviceItem &record : std::as_const(devices.allDevices))
            if (record.id.get() != hub)
                QVERIFY2(RemoteHubStore::memberIdsOf(record).isEmpty(), qPrintable(record.tag.get()));
    }

    // "Add new remote": a brand from the menu opens that brand's add page with
    // a new record; what the page saved joins the hub, also when it comes back
    // without its id.
    void addNewRemoteThroughItsAddPage_data()
    {
        // "returned" is what the add page hands back when it closes, and "claimed" whether the hub
        // must then have the new remote.
        QTest::addColumn<QString>("returned");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("the saved record") << "record" << true;
        QTest::newRow("the record without its id") << "without id" << true;
        QTest::newRow("nothing") << "nothing" << false;
    }
    void addNewRemoteThroughItsAddPage()
    {
        QFETCH(QString, returned);
        QFETCH(bool, claimed);
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den});
        MainPage *page = open(hub);
        QVERIFY(page);
        Navigator *navigator = m_fixture->navigator();
        // A plain label stands in for the real add page, so the test decides what is stored and
        // returned. The route name and its arguments are still those the hub page passed.
        navigator->overrideBuilder(QStringLiteral("/AddEditPageRemote"),
                                   [](AppContext &, const QVariantMap &) { return new QLabel(QStringLiteral("Add page")); });

        menuEntry(page->addMenu(), QStringLiteral("new"))->trigger();
        QMenu *brands = nullptr;
        // The menu is looked up again on each retry, because it may not exist yet when the entry
        // has just been triggered. The assignment inside the condition keeps the one that was
        // found.
        QTRY_VERIFY((brands = page->findChild<QMenu *>(QStringLiteral("hubBrandMenu"))) && brands->isVisible());
        QStringList labels;
        for (QAction *action : brands->actions())
            labels << action->text();
        QCOMPARE(labels, (QStringList{"Roku", "Samsung", "LG", "Vizio SmartCast", "TCL Google TV",
                                      "Google TV / Android TV", "Apple TV", "KV-IP694TR / KV-751", "VLM-4417 K7LITE",
                                      "VLM-581 QT4NDI"}));
        menuEntry(brands, kRoku)->trigger();
        // trigger() runs the action without closing the popup, as a real click would, so the menu
        // is hidden by hand.
        brands->hide();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("/AddEditPageRemote"));
        const QVariantMap arguments = Navigator::routeArguments(navigator->top());
        QCOMPARE(arguments.value(QStringLiteral("mode")).toString(), QStringLiteral("add"));
        QCOMPARE(arguments.value(QStringLiteral("returnToCaller")).toBool(), true);
        QCOMPARE(arguments.value(QStringLiteral("product")).value<ProductItem>().kvId, kRoku);
        // An id of -1 marks a record that has not been stored. The add page gets one with the
        // brand already set and an empty name.
        const DeviceItem fresh = arguments.value(QStringLiteral("item")).value<DeviceItem>();
        QCOMPARE(fresh.kvId.get(), kRoku);
        QCOMPARE(fresh.id.get(), -1);
        QCOMPARE(fresh.tag.get(), QString());

        // The add page stores the remote and closes with it.
        const qint64 kitchen = store(kRoku, QStringLiteral("Kitchen"), QStringLiteral("127.0.96.40"));
        DeviceItem saved = storedRecord(context(), kitchen);
        // The hub page then cannot rely on the id and has to find the stored record by its other
        // content; the member expected below is still Kitchen with its real id.
        if (returned == QLatin1String("without id"))
            saved.id = -1;
        QVERIFY(navigator->pop(returned == QLatin1String("nothing") ? QVariant() : QVariant::fromValue(saved)));
        QTRY_COMPARE(page->members().size(), claimed ? 2 : 1);
        // In the "nothing" row the member count is 1 from the start, so the wait above passes at
        // once. Waiting for the page to finish makes sure that a wrong claim would have been
        // written before the hub is compared.
        QTRY_VERIFY(!page->busy());
        QCOMPARE(membersOf(hub), claimed ? (QList<qint64>{den, kitchen}) : QList<qint64>{den});
    }

    // "Forget pairing" asks first; only its own button clears the pairing
    // keys and the pinned certificate of the stored record.
    void forgetPairing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("forget") << "forget" << true;
    }
    void forgetPairing()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cleared);
        // The key and the fingerprint are what has to go. Their values are distinctive, so the raw
        // data text can be searched for them afterwards.
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"),
                                 QStringLiteral("{\"clientKey\":\"paired-key\",\"tlsCertFp\":\"AB:CD\",\"wol\":true}"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den});
        MainPage *page = open(hub);
        QVERIFY(page);
        // Makes sure the remote counts as paired to begin with; otherwise the "forget" row could
        // pass without anything having been cleared.
        QVERIFY(RemoteHubStore::hasPairingCredentials(m_fixture->stored(den)));

        memberMenu(page, den, QStringLiteral("forget"));
        QTRY_VERIFY(QApplication::activeModalWidget());
        QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Forget pairing?"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("This deletes the saved pairing credentials for \"Den\". You will need to pair this "
                                "TV again before controlling it."));
        if (answer == QLatin1String("forget"))
            saveScreenshot(dialog, QStringLiteral("remote_hub_forget_pairing_dialog"));
        if (answer == QLatin1String("cancel"))
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("forgetButton")), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        if (cleared)
            QTRY_COMPARE(lastMessage(page), QStringLiteral("Pairing cleared for Den"));
        QTRY_VERIFY(!page->busy());

        const DeviceItem stored = m_fixture->stored(den);
        const QString data = stored.data.get();
        QCOMPARE(RemoteHubStore::hasPairingCredentials(stored), !cleared);
        QCOMPARE(data.contains(QLatin1String("paired-key")), !cleared);
        QCOMPARE(data.contains(QLatin1String("AB:CD")), !cleared);
        // Forgetting also leaves a pairingForgotten mark in the data; a cancelled dialog must not
        // set it. The fallback false covers data without the entry.
        QCOMPARE(RemoteHubStore::parseData(data).value("pairingForgotten", false), cleared);
        // Retried because the rail's row may be refreshed later than the record is stored.
        if (cleared)
            QTRY_VERIFY(!page->rail()->row(den)->secondLine().contains(QLatin1String("Paired")));
    }

    // The default moves by the menu; removing the default makes the first
    // remaining member the default; removing the selection leaves none selected.
    void removeMembersAndDefault()
    {
        QList<qint64> ids;
        for (const QString &tag : QStringList{"Den", "Bar", "Attic", "Lounge", "Patio"})
            ids << store(kLg, tag, QStringLiteral("127.0.96.%1").arg(ids.size() + 1));
        // Den starts as the default, so that moving it to Attic below is a real change.
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), ids, ids[0]);
        MainPage *page = open(hub);
        QVERIFY(page);
        QVERIFY(page->removeSelectedButton()->isVisible());

        memberMenu(page, ids[2], QStringLiteral("default"));
        QTRY_COMPARE(RemoteHubStore::defaultMemberIdOf(m_fixture->stored(hub)), std::optional<qint64>(ids[2]));
        QTRY_VERIFY(!page->busy());
        QVERIFY(page->rail()->row(ids[2])->secondLine().contains(QLatin1String("Default")));

        // With all selected, the remaining members stay selected.
        memberMenu(page, ids[2], QStringLiteral("remove"));
        // Attic, ids[2], is the default and is removed. The stored default then becomes Den, the
        // first of the four that remain.
        QTRY_COMPARE(membersOf(hub), (QList<qint64>{ids[0], ids[1], ids[3], ids[4]}));
        QTRY_VERIFY(!page->busy());
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(m_fixture->stored(hub)), std::optional<qint64>(ids[0]));
        QCOMPARE(page->subtitle(), QStringLiteral("4 remotes · all"));

        QTest::mouseClick(page->rail()->clearButton(), Qt::LeftButton);
        // The button depends on the selection: it is hidden while nothing is selected, and again
        // after the selected members have been removed.
        QVERIFY(!page->removeSelectedButton()->isVisible());
        // With the selection cleared, a click on a row selects it. Bar and Patio are picked, so
        // Den and Lounge remain.
        QTest::mouseClick(page->rail()->row(ids[1]), Qt::LeftButton);
        QTest::mouseClick(page->rail()->row(ids[4]), Qt::LeftButton);
        QTest::mouseClick(page->removeSelectedButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(page), QStringLiteral("Removed 2 remote(s) from hub"));
        QTRY_VERIFY(!page->busy());
        QCOMPARE(membersOf(hub), (QList<qint64>{ids[0], ids[3]}));
        QCOMPARE(page->subtitle(), QStringLiteral("2 remotes · none selected"));
        QVERIFY(!page->removeSelectedButton()->isVisible());
    }

    // A Roku's pad opened from the page: sends of the hub skip the Roku while
    // the pad is open and reach it again once it has closed.
    void padHoldsThePoolOffTheMember()
    {
        // Rokus get the real controller, so this member needs a server that really answers. Where
        // no loopback address is free, the test is skipped and not failed.
        FakeRokuEcp den;
        if (!den.start())
            QSKIP("no free loopback address for the fake Roku");
        const qint64 roku = store(kRoku, QStringLiteral("Den"), den.address());
        const qint64 lg = store(kLg, QStringLiteral("Lounge"), QStringLiteral("127.0.96.2"),
                                QStringLiteral("{\"clientKey\":\"paired-key\"}"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {roku, lg});
        MainPage *page = open(hub);
        QVERIFY(page);
        Navigator *navigator = m_fixture->navigator();
        RemoteSendService sends = RemoteHub::of(context()).sendService();

        memberMenu(page, roku, QStringLiteral("open"));
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("/MainPageRemoteRoku"));
        // The page counts as busy for as long as the pad is open, and the pool marks the Roku as
        // held by it.
        QVERIFY(page->busy());
        QVERIFY(pool().isPadActive(roku));
        const RemoteSendAggregateResult during = waitTask(
            sends.sendToHub(storedRecord(context(), hub), RemoteKey::home, std::nullopt, RemoteSendScope::all));
        // The held member still has an entry in the results: two results, one sent. Only the LG's
        // is ok.
        QCOMPARE(during.sentCount(), 1);
        QCOMPARE(during.results.size(), 2);
        for (const RemoteSendMemberResult &result : during.results)
            QCOMPARE(result.ok, result.memberId == lg);
        // The result alone could be wrong about what went out, so the fake server's own log is
        // checked too.
        QVERIFY(!den.commands().contains(QStringLiteral("/keypress/Home")));

        QVERIFY(navigator->maybePop());
        QTRY_VERIFY(!page->busy());
        QVERIFY(!pool().isPadActive(roku));
        const RemoteSendAggregateResult after = waitTask(
            sends.sendToHub(storedRecord(context(), hub), RemoteKey::home, std::nullopt, RemoteSendScope::all));
        QCOMPARE(after.sentCount(), 2);
        // Exactly one keypress in the whole test: the press made while the pad was open was
        // dropped and not delivered late once the Roku was free again.
        QCOMPARE(den.commands(), QStringList{QStringLiteral("/keypress/Home")});
    }

    // The settings menu's entries open their dialogs; Escape closes them.
    void settingsMenuOpensItsDialogs_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("groups") << "groups" << "kelzo::hub::HubManageGroupsDialog";
        QTest::newRow("tuning") << "tuning" << "kelzo::hub::HubTuningDialog";
    }
    void settingsMenuOpensItsDialogs()
    {
        QFETCH(QString, entry);
        QFETCH(QString, dialogClass);
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        MainPage *page = open(storeHub(QStringLiteral("Bar hub"), {den}));
        QVERIFY(page);
        menuEntry(page->settingsMenu(), entry)->trigger();
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget *dialog = QApplication::activeModalWidget();
        // The dialog is recognised by its class name with namespace, so the table can name it as
        // text and no dialog header is needed.
        QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), dialogClass);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(!page->busy());
    }

    // A save the device store refuses is told, and the page leaves its busy state.
    void refusedSaveIsShown_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        // Shared by the operations that only rewrite the hub record. The other two rows have their
        // own text, since there something else was stored already or the failing record is the
        // member's.
        const QString failed = QStringLiteral("Could not save the hub — the device list could not be written. Try again.");
        QTest::newRow("add existing") << "existing" << failed;
        QTest::newRow("set default") << "default" << failed;
        QTest::newRow("remove") << "remove" << failed;
        // Only inserts of the hub's key are refused, so the new remotes do get stored and only the
        // claim fails. The message has to say so, or the user would add them again.
        QTest::newRow("batch add") << "batch"
                                   << QStringLiteral("Batch add failed: the new remotes were stored, but the hub could "
                                                     "not be saved — add them with \u201cAdd existing\u201d");
        QTest::newRow("forget pairing") << "forget"
                                        << QStringLiteral("Could not save the cleared pairing of Bar — the device "
                                                          "list could not be written. Try again.");
    }
    void refusedSaveIsShown()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 bar = store(kLg, QStringLiteral("Bar"), QStringLiteral("127.0.96.2"),
                                 QStringLiteral("{\"clientKey\":\"paired-key\"}"));
        const qint64 spare = store(kLg, QStringLiteral("Spare"), QStringLiteral("127.0.96.3"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den, bar});
        MainPage *page = open(hub);
        QVERIFY(page);
        // Forgetting a pairing rewrites the member's record, while the other operations write the
        // hub's. Blocking starts only after the page has opened, when the records it needs are
        // stored.
        failWritesOf(operation == QLatin1String("forget") ? bar : hub);

        // The operation's name is also the data of its menu entry, so it both picks the branch and
        // finds the entry.
        if (operation == QLatin1String("existing")) {
            menuEntry(page->addMenu(), operation)->trigger();
            QTRY_VERIFY(modalDialog<HubAddExistingDialog>());
            clickTick(modalDialog<HubAddExistingDialog>()->tick(spare));
            QTest::mouseClick(modalDialog<HubAddExistingDialog>()->addButton(), Qt::LeftButton);
        } else if (operation == QLatin1String("batch")) {
            menuEntry(page->addMenu(), operation)->trigger();
            QTRY_VERIFY(modalDialog<HubBatchAddDialog>());
            QTest::keyClicks(modalDialog<HubBatchAddDialog>()->addressField(), QStringLiteral("127.0.96.30"));
            QTest::mouseClick(modalDialog<HubBatchAddDialog>()->submitButton(), Qt::LeftButton);
        } else if (operation == QLatin1String("forget")) {
            memberMenu(page, bar, operation);
            QTRY_VERIFY(QApplication::activeModalWidget());
            QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton *>(QStringLiteral("forgetButton")),
                              Qt::LeftButton);
        } else {
            // Handles "default" and "remove". The hub was stored without a default, so making Bar
            // the default is a change that has to be saved.
            memberMenu(page, bar, operation);
        }
        QTRY_COMPARE(lastMessage(page), message);
        QTRY_VERIFY(!page->busy());
    }

    // The hub deleted after the page read it: a save it refuses says why.
    void aStaleRefusalSaysWhy()
    {
        const qint64 den = store(kLg, QStringLiteral("Den"), QStringLiteral("127.0.96.1"));
        const qint64 bar = store(kLg, QStringLiteral("Bar"), QStringLiteral("127.0.96.2"));
        const qint64 hub = storeHub(QStringLiteral("Bar hub"), {den, bar});
        MainPage *page = open(hub);
        QVERIFY(page);
        // Only the store loses the hub; the open page keeps the record it read earlier. Its next
        // save then meets a hub that no longer exists, and the page must give that reason and not
        // the general write failure.
        QVERIFY(waitTask(context().devices().deleteDevice(hub)));
        memberMenu(page, bar, QStringLiteral("default"));
        QTRY_COMPARE(lastMessage(page), kDeletedSinceRead);
        QTRY_VERIFY(!page->busy());
    }
};

// Supplies a main() that creates the QApplication these widget tests need. The moc file is
// included below because a Q_OBJECT class declared in a .cpp file needs its generated code in the
// same file.
QTEST_MAIN(TestRemoteHubMembersPeer)
#include "tst_remote_hub_members_peer.moc"
