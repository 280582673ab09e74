// The remote and remote hub setup pages over a real store: adding remotes of
// several kinds, a found Apple TV filling the form, a hub of two remotes,
// the pairing dropped by an address change, duplicates refused, the IP694
// decoder's channel field and the checks before its recoveries, and the
// pages' looks at both ends of the window sizes.
#include "core/common/value_helpers.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/test_env.h"
#include "support/ui/home_rows.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "core/remotes/hub/hub_records.h"
#include "ui/app/main_window.h"
#include "ui/devices/add_edit/add_edit_page_remote.h"
#include "ui/devices/add_edit/add_edit_page_remote_hub.h"
#include "ui/devices/add_edit/hub_device_picker_dialog.h"
#include "ui/devices/add_edit/hub_device_selection_section.h"
#include "ui/devices/kv751/decoder_add_section.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QToolButton>

using namespace kelzo;
using discovery::AppleTvSighting;
using test::homeRecord;
using test::type;

namespace {

// Reads the JSON text in the record's data field, so a test can check single keys without
// depending on the key order or spacing of the stored string.
Json dataOf(const DeviceItem &record)
{
    return jsonDecode(record.data.get());
}

// Browsing answers at once with the given Apple TVs.
void fakeAppleTvs(AddEditPageRemote *page, QList<AppleTvSighting> sightings)
{
    // The list is captured by value, because the browse runs later, when this function's argument
    // is gone. The search's int argument is ignored, and with no co_await in the body the task
    // never has to wait.
    page->discovery().setAppleTvBrowse([sightings](int) -> QCoro::Task<QList<AppleTvSighting>> { co_return sightings; });
}

// Finds a row by the address in its hostIp property. It returns null while the list has no such
// row, so a test waits for the row before it clicks it.
QWidget *rowFor(AddEditPageRemote *page, const QString &ip)
{
    for (QWidget *row : page->hostRows())
        if (row->property("hostIp").toString() == ip)
            return row;
    return nullptr;
}

// The confirmation the IP694 page shows: its title, then Cancel.
QString cancelIp694Question(QWidget *window)
{
    // Stays null until a poll finds the dialog. On a time-out the function returns an empty
    // string, so the caller's comparison fails with a readable message and no null pointer is
    // followed.
    QDialog *dialog = nullptr;
    // Being found is not enough: a dialog cancelled a moment ago may still be a hidden child of
    // the window, and the check for visibility passes over it until the next question is up.
    if (!QTest::qWaitFor([&] {
            dialog = window->findChild<QDialog *>(QStringLiteral("ip694ConfirmDialog"));
            return dialog && dialog->isVisible();
        }))
        return QString();
    // Title and button text are read before the click on Cancel, since the click may close the
    // dialog and free its labels. The two are joined as "title / button", so one comparison covers
    // both.
    const QString title = dialog->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text() + QStringLiteral(" / ")
                          + dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->text();
    dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    return title;
}

// Lets the probes a page started on opening end before the fixture's store
// goes; declared after the fixture, it is destroyed first. The probes outlive
// their page and nothing tells when they end: this waits out their time-out.
struct LetProbesEnd {
    // qWait keeps the event loop running for the 1.5 seconds, so that replies and timers of the
    // probes are still handled; a plain sleep would only delay them.
    ~LetProbesEnd() { QTest::qWait(1500); }
};

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test it is named after. Each test makes its own fixture and stores the records it needs, so none
// relies on what another left behind.
class TestAddEditPageRemote : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows one store through the life of a hub: two remotes added by their pages, the hub made
    // of them, then edited, then deleted. The hub steps use the ids the store gave the two
    // remotes, so the order of the parts matters.
    void addsRemotesAndAHubOfTwo()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *roku = f.open<AddEditPageRemote>("-10", "add");
        QVERIFY(roku);
        // isVisibleTo(page) tells whether the switch would show once the page does, so the answer
        // does not depend on the window being on screen. This kind hides the wake switch, while
        // the "-12" page below shows it.
        QVERIFY(!roku->wolSwitch()->isVisibleTo(roku));
        type(roku->nameField(), "Den Roku");
        type(roku->ipField(), "127.0.0.21");
        QTest::mouseClick(roku->saveButton(), Qt::LeftButton);
        // Saving goes on after the click returns, so the test polls until the page has gone home
        // and only then reads the store.
        QTRY_VERIFY(f.atHome());
        const auto storedRoku = f.storedByName("Den Roku");
        QVERIFY(storedRoku);
        QCOMPARE(storedRoku->ipaddr.get(), QStringLiteral("127.0.0.21"));
        // A remote without a login may be stored with no user name or with an empty one; value_or
        // accepts both.
        QCOMPARE(storedRoku->username.value_or(QString()), QString());

        auto *lg = f.open<AddEditPageRemote>("-12", "add");
        QVERIFY(lg);
        QVERIFY(lg->wolSwitch()->isVisibleTo(lg));
        type(lg->nameField(), "Bar LG");
        type(lg->ipField(), "127.0.0.22");
        // The MAC is typed with spaces around it and in capitals to show that it is tidied: it is
        // stored as "aa:bb:cc:dd:ee:0f". The wake switch is on without a click, and that state is
        // stored as well.
        type(lg->macField(), "  AA:BB:CC:DD:EE:0F ");
        QVERIFY(lg->wolSwitch()->isChecked());
        QTest::mouseClick(lg->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        const auto storedLg = f.storedByName("Bar LG");
        QVERIFY(storedLg);
        // A missing key gives a null Json here, which differs from the expected string, so the
        // comparison reports it.
        QCOMPARE(dataOf(*storedLg).value("macAddress", Json()), Json("aa:bb:cc:dd:ee:0f"));
        QCOMPARE(dataOf(*storedLg).value("wolEnabled", Json()), Json(true));

        auto *hubPage = f.open<AddEditPageRemoteHub>("-13", "add");
        QVERIFY(hubPage);
        type(hubPage->nameField(), "Lounge");
        QTest::mouseClick(hubPage->memberSection()->addButton(), Qt::LeftButton);
        HubDevicePickerDialog *picker = nullptr;
        // The lambda also assigns picker, so the pointer is set for the steps below once the wait
        // succeeds. The dialog has to be visible, not just created, before its boxes can be
        // clicked.
        QVERIFY(QTest::qWaitFor([&] {
            return (picker = hubPage->memberSection()->findChild<HubDevicePickerDialog *>()) && picker->isVisible();
        }));
        for (qint64 id : {storedRoku->id.get(), storedLg->id.get()}) {
            QCheckBox *box = picker->candidateBox(id);
            QVERIFY(box);
            // A check box reacts only to clicks on its indicator or label. In a wide row the
            // middle can be empty space, so the click goes 8 pixels from the left edge, at half
            // the height.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        }
        picker->doneButton()->click();
        // The picker hands its choice over when it is done, so this polls. The expected order is
        // the order of the clicks, Roku first, which also decides the default member checked
        // further down.
        QTRY_COMPARE(hubPage->memberIds(), (QList<qint64>{storedRoku->id.get(), storedLg->id.get()}));
        test::saveScreenshot(f.window(), QStringLiteral("remote_hub_page_add"));
        QTest::mouseClick(hubPage->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        const auto hub = f.storedByName("Lounge");
        QVERIFY(hub);
        // A hub has no address of its own; the field stays empty and the members are kept in the
        // record's data.
        QCOMPARE(hub->ipaddr.get(), QString());
        QCOMPARE(hub::RemoteHubStore::memberIdsOf(*hub), (QList<qint64>{storedRoku->id.get(), storedLg->id.get()}));
        // Added without a star: the first member is the default.
        QCOMPARE(hub::RemoteHubStore::defaultMemberIdOf(*hub), std::optional<qint64>(storedRoku->id.get()));

        // Edited: the starred member removed and the star cleared leaves no default.
        hubPage = f.open<AddEditPageRemoteHub>("-13", "edit", *hub);
        QVERIFY(hubPage);
        // The section's signals are sent directly, in place of a user working the picker. Both are
        // needed: one takes the Roku out of the members, the other clears the default that pointed
        // to it.
        Q_EMIT hubPage->memberSection()->selectedIdsChanged({storedLg->id.get()});
        Q_EMIT hubPage->memberSection()->defaultIdChanged(std::nullopt);
        QTest::mouseClick(hubPage->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        QCOMPARE(hub::RemoteHubStore::memberIdsOf(*f.stored(hub->id.get())), QList<qint64>{storedLg->id.get()});
        QCOMPARE(hub::RemoteHubStore::defaultMemberIdOf(*f.stored(hub->id.get())), std::nullopt);

        // The record is read from the store again, because the local hub copy still holds the
        // membership from before the edit.
        hubPage = f.open<AddEditPageRemoteHub>("-13", "edit", *f.stored(hub->id.get()));
        QVERIFY(hubPage);
        hubPage->deleteButton()->click();
        QVERIFY(f.answerConfirmation(
            QStringLiteral("Delete this Remote Hub? Managed remotes stay in the app and reappear on Home."), true));
        QTRY_VERIFY(f.atHome());
        QVERIFY(!f.stored(hub->id.get()));
        // Deleting the hub removes only its own record: the LG, its last member, is still stored.
        QVERIFY(f.stored(storedLg->id.get()));
    }

    // Back (the page freed at once) while the new hub's insert waits for the
    // store's reload: nothing is written into the page that went, and the hub
    // is stored with its members and its default.
    void hubStoredWhenItsPageGoesDuringTheSave()
    {
        test::AddEditFixture f;
        const qint64 den = 7;
        const qint64 bar = 8;
        f.store({homeRecord(den, "Den TV", "-11", 10011, 0, "127.0.0.31"), homeRecord(bar, "Bar TV", "-11", 10011, 1, "127.0.0.32")});
        // A QPointer turns null when its object is deleted, which is how the test can tell below
        // that the page really went during the save.
        QPointer<AddEditPageRemoteHub> hubPage = f.open<AddEditPageRemoteHub>("-13", "add");
        QVERIFY(hubPage);
        type(hubPage->nameField(), "Lounge");
        Q_EMIT hubPage->memberSection()->selectedIdsChanged({den, bar});
        Q_EMIT hubPage->memberSection()->defaultIdChanged(bar);
        DeviceData &devices = f.devices();
        // Two remotes are stored, so the count is 2 here. A list of 3 is the first that can hold
        // the new hub.
        const qsizetype before = devices.allDevices.size();
        // The reload that first holds the hub is its insert's own: the page goes as it lands.
        connect(&devices.deviceListVersion, &NotifyingInt::changed, hubPage,
                [&devices, before, navigator = f.navigator()] {
                    // A reload that still lists 2 records is passed over. The page is the
                    // connection's context object, so deleting it also ends the connection and a
                    // later reload cannot pop a second page.
                    if (devices.allDevices.size() <= before)
                        return;
                    // The page is fetched before the pop, since afterwards top() is the page
                    // beneath it. Deleting it directly, not with deleteLater, makes it vanish
                    // while its save is still under way.
                    QWidget *top = navigator->top();
                    navigator->pop();
                    delete top;
                });
        QTest::mouseClick(hubPage->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!hubPage);
        // The record may be there before its members are written, so both are waited for. The name
        // check comes first and guards the dereference after the &&.
        QTRY_VERIFY(f.storedByName("Lounge") && !hub::RemoteHubStore::memberIdsOf(*f.storedByName("Lounge")).isEmpty());
        const DeviceItem hub = *f.storedByName("Lounge");
        QCOMPARE(hub::RemoteHubStore::memberIdsOf(hub), (QList<qint64>{den, bar}));
        // Polled on a fresh read, since the default may reach the store later than the members do.
        QTRY_COMPARE(hub::RemoteHubStore::defaultMemberIdOf(*f.storedByName("Lounge")), std::optional<qint64>(bar));
    }

    // The hub's edit page is open while another writer changes the hub's
    // members or its default: Save stores only what the page's user
    // changed. A remote another hub claimed, a peer's sync moved or one
    // deleted meanwhile stays so; the page then shows the members as stored
    // and says what it left; what the other writer changed and the page's
    // own change are both kept.
    void hubSaveChangesOnlyItsUsersMemberships_data()
    {
        // Here "other" selects what the other writer does and "edit" what the page's user does.
        // The columns stage and lobby are the member ids expected in the two hubs after the save,
        // and defaultId is the Stage hub's expected default.
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<qint64>>("stage");
        QTest::addColumn<QList<qint64>>("lobby");
        QTest::addColumn<qint64>("defaultId");
        QTest::addColumn<QString>("message"); // empty: the page went home
        const QString left = QStringLiteral("Saved. Changed meanwhile from another window, a sync or an agent, and "
                                            "left so: %1. The members below are the hub's as stored now.");
        // Stage starts as {1, 2} and Lobby as {4}. The claim moves 2, giving {1} and {4, 2}. The
        // open page still shows 2, but its user only changed the name, so saving must not take 2
        // back.
        QTest::newRow("another hub claims a member, the page renames")
            << "claim" << "rename" << QList<qint64>{1} << QList<qint64>{4, 2} << qint64(1)
            << left.arg(QStringLiteral("\u201cBar TV\u201d is in \u201cLobby hub\u201d now"));
        // The page asks for {1, 2, 3} after starting from {1, 2}, so its own change is just "add
        // 3". Applied to the stored {1}, that gives {1, 3}, and 2 stays in the Lobby hub.
        QTest::newRow("a peer's sync moves a member, the page adds one")
            << "sync" << "add" << QList<qint64>{1, 3} << QList<qint64>{4, 2} << qint64(1)
            << left.arg(QStringLiteral("\u201cBar TV\u201d is in \u201cLobby hub\u201d now"));
        QTest::newRow("a member deleted, the page renames")
            << "delete" << "rename" << QList<qint64>{1} << QList<qint64>{4} << qint64(1)
            << left.arg(QStringLiteral("\u201cBar TV\u201d was deleted"));
        // The user's addition is the part that cannot be kept: 3 no longer exists at the save, so
        // the hub stays {1, 2} and the message names the remote that was left out.
        QTest::newRow("the remote the page adds is deleted")
            << "deleteAdded" << "add" << QList<qint64>{1, 2} << QList<qint64>{4} << qint64(1)
            << left.arg(QStringLiteral("\u201cAttic TV\u201d was deleted"));
        // The two changes touch different things, the name and the members, so both are stored in
        // full. Nothing was left out, hence the empty message and a page that goes home.
        QTest::newRow("an agent renames the hub, the page removes a member")
            << "agent" << "remove" << QList<qint64>{1} << QList<qint64>{4} << qint64(1) << QString();
        // The other window stores {1, 2, 3} and this page removes 2 from the {1, 2} it opened
        // with. Applying only the removal gives {1, 3}, not the {1} the page was showing.
        QTest::newRow("a second window adds a member, the page removes one")
            << "window" << "remove" << QList<qint64>{1, 3} << QList<qint64>{4} << qint64(1)
            << left.arg(QStringLiteral("\u201cAttic TV\u201d was added to this hub"));
        // The page did not touch the star, so the default 2 set by the other window holds although
        // the page opened with default 1. The added member still goes in, giving {1, 2, 3}.
        QTest::newRow("a second window stars a member, the page adds one")
            << "star" << "add" << QList<qint64>{1, 2, 3} << QList<qint64>{4} << qint64(2)
            << left.arg(QStringLiteral("\u201cBar TV\u201d is the default"));
    }
    void hubSaveChangesOnlyItsUsersMemberships()
    {
        QFETCH(QString, other);
        QFETCH(QString, edit);
        QFETCH(QList<qint64>, stage);
        QFETCH(QList<qint64>, lobby);
        QFETCH(qint64, defaultId);
        QFETCH(QString, message);
        using hub::RemoteHubStore;
        test::AddEditFixture f;
        const qint64 stageHub = 10;
        const qint64 lobbyHub = 11;
        f.store({homeRecord(1, "Den TV", "-11", 10011, 0, "127.0.0.41"), homeRecord(2, "Bar TV", "-11", 10011, 1, "127.0.0.42"),
                 homeRecord(3, "Attic TV", "-11", 10011, 2, "127.0.0.43"), homeRecord(4, "Lounge TV", "-11", 10011, 3, "127.0.0.44"),
                 homeRecord(stageHub, "Stage hub", "-13", 10013, 4, QString(), test::hubData({1, 2}, 1)),
                 homeRecord(lobbyHub, "Lobby hub", "-13", 10013, 5, QString(), test::hubData({4}, 4))});
        // The page opens on the hub as it is now, members {1, 2} and default 1. The other writer
        // has to act after this, or the page would start from the changed record and have nothing
        // to reconcile.
        QPointer<AddEditPageRemoteHub> page = f.open<AddEditPageRemoteHub>("-13", "edit", *f.stored(stageHub));
        QVERIFY(page);
        // The user's change.
        if (edit == QLatin1String("rename"))
            type(page->nameField(), "Stage");
        else if (edit == QLatin1String("add"))
            Q_EMIT page->memberSection()->selectedIdsChanged({1, 2, 3});
        else
            Q_EMIT page->memberSection()->selectedIdsChanged({1});

        // The other writer's, while the page is open.
        DeviceData &devices = f.devices();
        // Declared outside the branches so the second window stays open through this page's save.
        // Being declared after the fixture, it is also destroyed before the context it uses.
        std::unique_ptr<MainWindow> second;
        if (other == QLatin1String("claim")) {
            DeviceItem lobbyRecord = *f.stored(lobbyHub);
            QVERIFY(test::waitTask(RemoteHubStore::claimRemotes(devices, lobbyRecord, {2})));
        } else if (other == QLatin1String("sync")) {
            // Written as the sync writes, the list's reload still to come.
            QList<DeviceItem> records;
            // The loop takes copies, so the list in memory keeps its old membership until a
            // reload. Both hubs are written, because remote 2 leaves one and enters the other.
            // Mind the argument order: writeMembership takes the default before the members,
            // hubData the members before the default.
            for (DeviceItem record : devices.allDevices) {
                if (record.id.get() == stageHub)
                    RemoteHubStore::writeMembership(record, 1, {1});
                else if (record.id.get() == lobbyHub)
                    RemoteHubStore::writeMembership(record, 4, {4, 2});
                else
                    continue;
                records << record;
            }
            devices.storeRecords(records);
        } else if (other == QLatin1String("delete") || other == QLatin1String("deleteAdded")) {
            // Remote 2 is a member the page opened with; remote 3 is the one its user has just
            // added. The task is waited for, so the remote is gone before Save is clicked.
            QVERIFY(test::waitTask(devices.deleteDevice(other == QLatin1String("delete") ? 2 : 3)));
        } else if (other == QLatin1String("agent")) {
            // A hub's name is its tag field, so this is a rename; the other values in the map come
            // from the stored record.
            QVERIFY(test::waitTask(devices.updateDeviceFromMap(stageHub, f.stored(stageHub)->mapWith({{"tag", "Agent hub"}}))));
        } else {
            // The same hub's page in a second window, saved first.
            second = std::make_unique<MainWindow>(f.context());
            second->show();
            QVERIFY(QTest::qWaitForWindowExposed(second.get()));
            const ProductItem product = *f.context().catalog().byKvId("-13");
            // Opens the same hub's edit page by its route, with the product, mode and item it
            // needs. The cast gives null if the route leads to another kind of page, which the
            // check below reports.
            auto *other2 = qobject_cast<AddEditPageRemoteHub *>(second->navigator()->pushNamed(
                product.addActivity, {{QStringLiteral("product"), QVariant::fromValue(product)},
                                      {QStringLiteral("mode"), QStringLiteral("edit")},
                                      {QStringLiteral("item"), QVariant::fromValue(*f.stored(stageHub))}}));
            QVERIFY(other2);
            if (other == QLatin1String("window"))
                Q_EMIT other2->memberSection()->selectedIdsChanged({1, 2, 3});
            else
                Q_EMIT other2->memberSection()->defaultIdChanged(2);
            QTest::mouseClick(other2->saveButton(), Qt::LeftButton);
            // Depth 1 means the second window is back on its first page, so its save is through.
            // Without this wait the two saves could run in either order.
            QTRY_COMPARE(second->navigator()->depth(), 1);
        }

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QTRY_VERIFY(f.atHome());
        } else {
            // The page is checked at each poll, because it is deleted if it goes home. The
            // substitute text then shows up as a plain mismatch, where a call on the null page
            // would crash.
            QTRY_COMPARE(page ? f.pageMessage(page) : QStringLiteral("(the page went home)"), message);
            // The page shows the members as stored, and a Save now stores them as they are.
            QCOMPARE(page->memberSection()->shownIds(), stage);
            test::saveScreenshot(f.window(), QStringLiteral("remote_hub_page_changed_meanwhile"));
        }
        const DeviceItem stored = *f.stored(stageHub);
        QCOMPARE(RemoteHubStore::memberIdsOf(stored), stage);
        QCOMPARE(RemoteHubStore::memberIdsOf(*f.stored(lobbyHub)), lobby);
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(stored), std::optional<qint64>(defaultId));
        // In the agent row the page's user never touched the name, so the agent's name must
        // survive the save. The page's own name is expected just in the rename rows, and the first
        // name in the rest.
        QCOMPARE(stored.tag.get(), other == QLatin1String("agent") ? QStringLiteral("Agent hub")
                                   : edit == QLatin1String("rename") ? QStringLiteral("Stage")
                                                                     : QStringLiteral("Stage hub"));
        if (!message.isEmpty()) {
            // After the message the page works from the members as stored, so a second Save finds
            // nothing to reconcile: it goes home and the members do not change.
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
            QTRY_VERIFY(f.atHome());
            QCOMPARE(RemoteHubStore::memberIdsOf(*f.stored(stageHub)), stage);
        }
    }

    // Save, then put the first membership back, while a peer's sync adds a
    // member between (its reload still to come when the page opens again):
    // the peer's member stays, and the page says so.
    void hubRoundTripKeepsAPeersMember()
    {
        using hub::RemoteHubStore;
        // The hub goes from {1, 2} to {1} by the page, to {1, 3} by the peer, and ends as {1, 3,
        // 2}. The user's final wish, {1, 2}, equals the first membership, so it must be compared
        // with the {1} the page opened on, not with anything older.
        test::AddEditFixture f;
        f.store({homeRecord(1, "Den TV", "-11", 10011, 0, "127.0.0.41"), homeRecord(2, "Bar TV", "-11", 10011, 1, "127.0.0.42"),
                 homeRecord(3, "Attic TV", "-11", 10011, 2, "127.0.0.43"),
                 homeRecord(10, "Stage hub", "-13", 10013, 4, QString(), test::hubData({1, 2}, 1))});
        QPointer<AddEditPageRemoteHub> page = f.open<AddEditPageRemoteHub>("-13", "edit", *f.stored(10));
        QVERIFY(page);
        Q_EMIT page->memberSection()->selectedIdsChanged({1});
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        QCOMPARE(RemoteHubStore::memberIdsOf(*f.stored(10)), QList<qint64>{1});

        // A copy of the list cut down to the hub's record, so that the write touches nothing else.
        // The hub is known to be listed, so first() has an element.
        QList<DeviceItem> peer = f.devices().allDevices;
        peer.removeIf([](const DeviceItem &record) { return record.id.get() != 10; });
        RemoteHubStore::writeMembership(peer.first(), 1, {1, 3});
        f.devices().storeRecords(peer);
        // Taken from the list in memory on purpose. The check that follows proves it still says
        // {1}, without the peer's 3; had the reload already landed, the page would open on the
        // peer's change and the test would show nothing.
        const DeviceItem listed = *RemoteHubStore::findById(10, f.devices().allDevices);
        QCOMPARE(RemoteHubStore::memberIdsOf(listed), QList<qint64>{1});
        page = f.open<AddEditPageRemoteHub>("-13", "edit", listed);
        QVERIFY(page);
        Q_EMIT page->memberSection()->selectedIdsChanged({1, 2});
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page ? f.pageMessage(page) : QStringLiteral("(the page went home)"),
                     QStringLiteral("Saved. Changed meanwhile from another window, a sync or an agent, and left so: "
                                    "\u201cAttic TV\u201d was added to this hub. The members below are the hub's as stored "
                                    "now."));
        // The user's own change is "add 2", applied to the stored {1, 3}. The returning member
        // goes to the end, so the order differs from the first membership.
        QCOMPARE(RemoteHubStore::memberIdsOf(*f.stored(10)), (QList<qint64>{1, 3, 2}));
        QVERIFY(page);
        QCOMPARE(page->memberSection()->shownIds(), (QList<qint64>{1, 3, 2}));
    }

    // The hub is deleted from another window while its edit page is open;
    // the page's user adds another hub's remote and saves: the save is
    // refused with the reason, and the other hub keeps its remote.
    void hubDeletedMeanwhileTakesNoRemote()
    {
        using hub::RemoteHubStore;
        test::AddEditFixture f;
        f.store({homeRecord(1, "Den TV", "-11", 10011, 0, "127.0.0.41"), homeRecord(4, "Lounge TV", "-11", 10011, 1, "127.0.0.44"),
                 homeRecord(10, "Stage hub", "-13", 10013, 2, QString(), test::hubData({1}, 1)),
                 homeRecord(11, "Lobby hub", "-13", 10013, 3, QString(), test::hubData({4}, 4))});
        QPointer<AddEditPageRemoteHub> page = f.open<AddEditPageRemoteHub>("-13", "edit", *f.stored(10));
        QVERIFY(page);
        // Remote 4 belongs to the Lobby hub, so saving this would move it. With the Stage hub
        // deleted before the save, the remote must not leave the Lobby hub for one that no longer
        // exists.
        Q_EMIT page->memberSection()->selectedIdsChanged({1, 4});
        QVERIFY(test::waitTask(f.devices().deleteDevice(10)));

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(page ? f.pageMessage(page) : QStringLiteral("(the page went home)"), kDeletedSinceRead);
        // The refused save must not bring the deleted hub back. The checks below show that the
        // Lobby hub kept both its member and its default.
        QVERIFY(!f.stored(10));
        QCOMPARE(RemoteHubStore::memberIdsOf(*f.stored(11)), QList<qint64>{4});
        QCOMPARE(RemoteHubStore::defaultMemberIdOf(*f.stored(11)), std::optional<qint64>(4));
    }

    // Covers a find from the scan to the stored record: answers for one address are merged, a host
    // that is already stored is only pointed out, and a new one fills the name, the address and
    // the port.
    void appleTvPickedFromTheFoundList()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        f.store({homeRecord(7, "Kitchen TV", "-17", 10017, 0, "127.0.0.31")});
        auto *page = f.open<AddEditPageRemote>("-17", "add");
        QVERIFY(page);
        // The same Apple TV answers twice: one row, the later answer.
        fakeAppleTvs(page, {{QStringLiteral("Old name"), QStringLiteral("127.0.0.32"), 49153},
                            {QStringLiteral("Living Room"), QStringLiteral("127.0.0.32"), 49160},
                            {QStringLiteral("Kitchen"), QStringLiteral("127.0.0.31"), 49153}});
        QTest::mouseClick(page->findButton(), Qt::LeftButton);
        // The wait relies on scanning() being true by the time the click returns; otherwise it
        // would end at once. It allows 15 seconds, since only the Apple TV browse is replaced by
        // an instant answer.
        QTRY_VERIFY_WITH_TIMEOUT(!page->scanning(), 15000);
        QCOMPARE(page->findError(), QString());
        QCOMPARE(page->findStatus(), QStringLiteral("Merged LAN scan with recent/saved devices."));
        QCOMPARE(page->hosts().size(), 2);
        // The host list can be complete before its row widgets exist, so the row is waited for;
        // the clicks below need a real widget.
        QTRY_VERIFY(rowFor(page, QStringLiteral("127.0.0.32")));
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            f.window()->resize(size);
            QTRY_VERIFY(page->findBesideForm());
            test::saveScreenshot(f.window(), QStringLiteral("remote_page_found_list_%1").arg(size.width()));
        }

        // A host stored as another record only tells where it is.
        QTest::mouseClick(rowFor(page, QStringLiteral("127.0.0.31")), Qt::LeftButton);
        QTRY_VERIFY(f.pageMessage(page).startsWith(QStringLiteral("Already in the app as “Kitchen TV”")));
        // The form stays empty, so the user cannot go on to add a second record for the same
        // address.
        QCOMPARE(page->ipField()->text(), QString());

        QTest::mouseClick(rowFor(page, QStringLiteral("127.0.0.32")), Qt::LeftButton);
        QCOMPARE(page->ipField()->text(), QStringLiteral("127.0.0.32"));
        QCOMPARE(page->nameField()->text(), QStringLiteral("Living Room"));
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Selected Living Room"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        const auto stored = f.storedByName("Living Room");
        QVERIFY(stored);
        // Port 49160 comes from the later of the two answers for this address. A stored 49153
        // would mean that the earlier one had won.
        QCOMPARE(dataOf(*stored).value("appleTvPort", Json()), Json(49160));
    }

    // A failing scan must not empty the list: the host known from the stored record stays, can
    // still be picked, and the page shows both the error and where its list comes from.
    void failedFindKeepsTheHostsItHad()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        f.store({homeRecord(7, "Kitchen TV", "-17", 10017, 0, "127.0.0.31")});
        auto *page = f.open<AddEditPageRemote>("-17", "edit", homeRecord(7, "Kitchen TV", "-17", 10017, 0, "127.0.0.31"));
        QVERIFY(page);
        // The stored record is the seed.
        QTRY_COMPARE(page->hosts().size(), 1);
        page->discovery().setAppleTvBrowse([](int) -> QCoro::Task<QList<AppleTvSighting>> {
            throw std::runtime_error("browser gone");
            // Never reached, but it makes the lambda a coroutine. The exception is therefore kept
            // in the task and thrown where the task is awaited, not out of the call that starts
            // the browse.
            co_return {};
        });
        QTest::mouseClick(page->findButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->scanning(), 15000);
        QCOMPARE(page->findError(), QStringLiteral("Discovery failed: browser gone"));
        QCOMPARE(page->findStatus(), QStringLiteral("Showing cached/saved devices from before the scan."));
        QCOMPARE(page->hosts().size(), 1);
        // In edit mode the record's own host fills the form.
        type(page->ipField(), "127.0.0.99");
        QTest::mouseClick(page->hostRows().value(0), Qt::LeftButton);
        QCOMPARE(page->ipField()->text(), QStringLiteral("127.0.0.31"));
    }

    void addressChangeClearsPairing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("newAddress");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");
        // Every record in this test carries all four keys whatever its kind, so a row can also
        // show that keys belonging to another kind are left alone.
        const QStringList all{"clientKey", "tlsCertFp", "appleTvPort", "macAddress"};
        // For the LG the client key and certificate print belong to the pairing and go with the
        // old address. The appleTvPort key means nothing to this kind and stays.
        QTest::newRow("LG, new address") << "-12" << "127.0.0.42" << QStringList{"macAddress", "appleTvPort"}
                                         << QStringList{"clientKey", "tlsCertFp"};
        QTest::newRow("LG, same address") << "-12" << "127.0.0.41" << all << QStringList{};
        // For an Apple TV the port goes along with the client key, since it was found at the old
        // address. The certificate print is in neither list, so this row makes no statement about
        // it.
        QTest::newRow("Apple TV, new address") << "-17" << "127.0.0.42" << QStringList{"macAddress"}
                                               << QStringList{"clientKey", "appleTvPort"};
        QTest::newRow("Roku keeps its data") << "-10" << "127.0.0.42" << all << QStringList{};
    }
    void addressChangeClearsPairing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, newAddress);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        test::AddEditFixture f;
        const LetProbesEnd settle;
        const QString data = QStringLiteral("{\"clientKey\":\"k1\",\"tlsCertFp\":\"ab:cd\",\"appleTvPort\":49153,"
                                            "\"macAddress\":\"aa:bb:cc:dd:ee:ff\"}");
        // The number is derived from the kind: "-12" gives 10000 - (-12) = 10012, the same pattern
        // as the "-11" and 10011 written out in other tests.
        const DeviceItem record = homeRecord(5, "Hall TV", kind, 10000 - kind.toInt(), 0, "127.0.0.41", data);
        f.store({record});
        auto *page = f.open<AddEditPageRemote>(kind, "edit", record);
        QVERIFY(page);
        type(page->ipField(), newAddress);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        const Json stored = dataOf(*f.stored(5));
        // The key is passed as the failure text, so a failing loop names the key that was lost or
        // kept.
        for (const QString &key : kept)
            QVERIFY2(stored.contains(key.toStdString()), qPrintable(key));
        for (const QString &key : dropped)
            QVERIFY2(!stored.contains(key.toStdString()), qPrintable(key));
    }

    void refusesDuplicatesAndBadAddresses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("ipError");
        // An empty expected error means that the field must show none, so each row also checks
        // that the blame falls on the right field.
        QTest::newRow("address of another record") << "New TV" << "127.0.0.51" << "" << "IP already used by Den TV.";
        QTest::newRow("name of another record") << "Den TV" << "127.0.0.52" << "This name already exists." << "";
        QTest::newRow("not an address") << "New TV" << "999.1.1.1" << "" << "Invalid IP address.";
        QTest::newRow("empty") << "" << "" << "Required" << "Invalid IP address.";
    }
    void refusesDuplicatesAndBadAddresses()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, nameError);
        QFETCH(QString, ipError);
        test::AddEditFixture f;
        const LetProbesEnd settle;
        // The stored record is of kind "-11" while the page adds a "-12": names and addresses have
        // to be unique across kinds, not just within one.
        f.store({homeRecord(3, "Den TV", "-11", 10011, 0, "127.0.0.51")});
        auto *page = f.open<AddEditPageRemote>("-12", "add");
        QVERIFY(page);
        type(page->nameField(), name);
        type(page->ipField(), address);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Compared without polling, so the errors must already be set when the click returns.
        QCOMPARE(page->nameField()->error(), nameError);
        QCOMPARE(page->ipField()->error(), ipError);
        // Gives a save that was started in spite of the errors time to show itself; without this
        // pause the two checks below could pass too early.
        test::settle(page);
        QVERIFY(!f.atHome());
        QCOMPARE(f.devices().allDevices.size(), 1);
    }

    void refusedStoreKeepsThePageOpen()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *page = f.open<AddEditPageRemote>("-10", "add");
        QVERIFY(page);
        // The store is closed only after the page has opened, so that the save is the step that
        // fails. The page must then stay open with the typed name, ready for another try.
        f.context().kv().closeAll();
        type(page->nameField(), "Lost Roku");
        type(page->ipField(), "127.0.0.61");
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Failed to save the device."));
        QVERIFY(!f.atHome());
        QCOMPARE(page->nameField()->text(), QStringLiteral("Lost Roku"));
    }

    void decoderChannelIsStoredWithItsMac()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *page = f.open<AddEditPageRemote>("-18", "add");
        QVERIFY(page);
        QVERIFY(page->channelField()->isVisibleTo(page));
        QVERIFY(!page->wolSwitch()->isVisibleTo(page));
        // The keys go to the inner edit one by one, as a user types them. Capitals and colons come
        // out as lower-case pairs joined by dashes.
        QTest::keyClicks(page->channelField()->edit(), QStringLiteral("2E:A4:7B:01:D5:16"));
        QCOMPARE(page->channelField()->text(), QStringLiteral("2e-a4-7b-01-d5-16"));
        // Twelve digits are in the field and five more are typed. Four of them fill two further
        // pairs and the fifth, the 1, is not taken: the channel ends at 16 digits.
        QTest::keyClicks(page->channelField()->edit(), QStringLiteral("00001"));
        QCOMPARE(page->channelField()->text(), QStringLiteral("2e-a4-7b-01-d5-16-00-00"));
        type(page->nameField(), "Wall 1");
        type(page->ipField(), "127.0.0.71");
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        const auto stored = f.storedByName("Wall 1");
        QVERIFY(stored);
        QCOMPARE(kv751::Ip694ScenePersistence::decoderChannelOf(*stored), QStringLiteral("2e-a4-7b-01-d5-16-00-00"));
        // No MAC was typed on this page, yet one is stored along with the channel. Only its being
        // a string is checked, not its value.
        QVERIFY(dataOf(*stored).value("macAddress", Json()).is_string());

        // A blank channel removes both.
        page = f.open<AddEditPageRemote>("-18", "edit", *stored);
        QVERIFY(page);
        QVERIFY(!page->channelField()->text().isEmpty());
        page->channelField()->edit()->clear();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        // Both keys have to be gone, not just empty, so the test asks whether they exist.
        const Json cleared = dataOf(*f.stored(stored->id.get()));
        QVERIFY(!cleared.contains("decoderChannel"));
        QVERIFY(!cleared.contains("macAddress"));
    }

    void ip694RecoveriesCheckTheFormFirst_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("notice");
        // Each row has one thing wrong and the rest filled in: the first two pair a usable channel
        // with a bad address, the last a good address with no channel. The notice can then have
        // only one cause.
        QTest::newRow("three octets") << "192.168.1" << "2ea47b01d516" << "Enter a valid decoder IP first.";
        QTest::newRow("octet out of range") << "999.1.1.1" << "2ea47b01d516" << "Enter a valid decoder IP first.";
        QTest::newRow("no channel") << "10.0.0.9" << "" << "Enter decoder channel / MAC first.";
    }
    void ip694RecoveriesCheckTheFormFirst()
    {
        QFETCH(QString, address);
        QFETCH(QString, channel);
        QFETCH(QString, notice);
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *page = f.open<AddEditPageRemote>("-18", "add");
        QVERIFY(page);
        // The page hands out its extra section under a general type. The cast gives null if this
        // kind has some other section, and the test stops there.
        auto *section = qobject_cast<kv751::DecoderAddSection *>(page->kindSection());
        QVERIFY(section);
        QVERIFY(section->menuButton()->isVisibleTo(page));
        type(page->ipField(), address);
        QTest::keyClicks(page->channelField()->edit(), channel);
        for (QAction *action : {section->reclaimAction(), section->streamAction()}) {
            // An empty text clears the last message. Both actions give the same notice, so the
            // second one could otherwise pass on what the first had left on screen.
            showNSnackbar(page, QString());
            action->trigger();
            QTRY_COMPARE(f.pageMessage(page), notice);
            // The form is checked before the question is asked, so with a bad form no confirmation
            // may have been created at all.
            QVERIFY(!page->window()->findChild<QDialog *>(QStringLiteral("ip694ConfirmDialog")));
        }
    }

    void reclaimAsksByAddress()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *page = f.open<AddEditPageRemote>("-18", "add");
        QVERIFY(page);
        auto *section = qobject_cast<kv751::DecoderAddSection *>(page->kindSection());
        QVERIFY(section);
        QTest::keyClicks(page->channelField()->edit(), QStringLiteral("2ea47b01d516"));
        type(page->ipField(), "192.168.0.200");
        section->reclaimAction()->trigger();
        QCOMPARE(cancelIp694Question(f.window()), QStringLiteral("Claim factory unit? / Claim"));
        type(page->ipField(), "10.0.0.9");
        section->reclaimAction()->trigger();
        QCOMPARE(cancelIp694Question(f.window()), QStringLiteral("Reset & reclaim? / Reset"));
        section->streamAction()->trigger();
        QCOMPARE(cancelIp694Question(f.window()), QStringLiteral("Enable streaming? / Enable streaming"));
        // After three cancelled questions the section must be idle, or the next action would find
        // it still at work.
        QVERIFY(!section->busy());
    }

    // Changing the model on an open page swaps the title and the record's kind. A user name that
    // was typed is kept, while an emptied password field is filled again.
    void decoderModelSwitchKeepsTypedLogin()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *page = f.open<AddEditPageRemote>("-19", "add");
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("VLM-4417 K7LITE"));
        QVERIFY(page->modelBox()->isVisibleTo(page));
        QCOMPARE(page->userField()->text(), QStringLiteral("admin"));
        type(page->userField(), "operator");
        page->passwordField()->edit()->clear();
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user.
        // The signal is therefore sent by hand on the next line; without it the page would not
        // hear of the switch.
        page->modelBox()->setCurrentIndex(page->modelBox()->findData(QStringLiteral("-20")));
        Q_EMIT page->modelBox()->activated(page->modelBox()->currentIndex());
        QCOMPARE(page->title(), QStringLiteral("VLM-581 QT4NDI"));
        QCOMPARE(page->record().kvId.get(), QStringLiteral("-20"));
        QCOMPARE(page->userField()->text(), QStringLiteral("operator"));
        QCOMPARE(page->passwordField()->text(), QStringLiteral("wexto"));
        QVERIFY(page->userLockButton()->isVisibleTo(page));
    }

    void rokuOpensItsPageFromHome()
    {
        // The fake is declared before the fixture, so it is destroyed after it and can answer the
        // page's probes to the end.
        test::FakeRokuEcp roku;
        QVERIFY(roku.start());
        test::AddEditFixture f;
        const LetProbesEnd settle;
        auto *page = f.open<AddEditPageRemote>("-10", "add");
        QVERIFY(page);
        type(page->nameField(), "Stage Roku");
        type(page->ipField(), roku.address());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(f.atHome());
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        // Home fills its rows after it is shown, so the single row is waited for before it is
        // clicked.
        QTRY_COMPARE(test::homeRowCount(home), 1);
        test::clickHomeRow(home, 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.navigator()->topRouteName(), QStringLiteral("/MainPageRemoteRoku"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(roku.requestCount() > 0, 10000);
    }

    void looksOfEveryKind()
    {
        test::AddEditFixture f;
        const LetProbesEnd settle;
        QVERIFY(f.showHome());
        const QStringList kinds{"-10", "-11", "-12", "-14", "-16", "-17", "-18", "-19", "-20", "-21"};
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            f.window()->resize(size);
            for (const QString &kind : kinds) {
                auto *page = f.open<AddEditPageRemote>(kind, "add");
                QVERIFY(page);
                // The find list sits beside the form only if the kind can be searched for and the
                // page is at least 800 wide. Polling evaluates both sides again each time, so a
                // page still being laid out gets time to reach its width.
                QTRY_COMPARE(page->findBesideForm(),
                             discovery::RemoteBrandDiscovery::supportsFind(kind) && page->width() >= 800);
                // mid(1) drops the minus sign for the file name: kind "-10" at the small size is
                // saved as remote_page_10_800. Ten kinds at two sizes give twenty pictures.
                test::saveScreenshot(f.window(), QStringLiteral("remote_page_%1_%2")
                                                     .arg(kind.mid(1))
                                                     .arg(size.width()));
                // Each page is popped before the next one opens, so that pages do not pile up on
                // the navigator.
                f.navigator()->pop();
            }
        }
    }
};

// Supplies main() with the application object the widgets need. The class with Q_OBJECT is defined
// in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestAddEditPageRemote)
#include "tst_add_edit_page_remote.moc"
