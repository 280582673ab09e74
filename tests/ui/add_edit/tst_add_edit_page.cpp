/*
 * Drives the add and edit pages as a user would, over a real device store, and reads the store
 * back to see what a save, delete or reset left there. Each test builds its own AddEditFixture,
 * opens a page through the model's route, then types and clicks. Storing runs on the event loop,
 * so the tests wait with a QTRY macro for the home screen, a page message or the stored value
 * before they compare the rest. Where another writer, a deletion or a closed store matters, it
 * comes after the page has opened and before the save or reset.
 */
#include "support/ui/home_rows.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "core/devices/framework/user_lock.h"
#include "core/data/kv_store.h"
#include "core/home/home_options.h"
#include "core/common/value_helpers.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/widgets/image_card.h"
#include "ui/widgets/ip_addr_helper.h"
#include "support/log_capture.h"
#include "support/peer_write.h"

#include <QToolButton>

using namespace kelzo;
using test::homeRecord;
using test::type;

namespace {

QString lockedIpData()
{
    // Starts from the default map so that the entries not set here keep their defaults. The lock
    // is switched on as a whole and for the address in particular.
    Json data = defaultUserLockMap();
    data["installer"]["userLock"] = true;
    data["installer"]["lockedFunctions"]["deviceProperties"]["ipaddr"]["enabled"] = true;
    return setUserLockPassword(jsonEncode(data), QStringLiteral("letmein"));
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name and the ending _data. The
// fixture is a local of the test, so every row starts with a fresh store and the record ids can
// repeat from test to test.
class TestAddEditPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The three flags say which controls the model's page must have; where one is false, the
    // page's accessor must return nullptr. The rows pair address and login in all four ways.
    void addsARecordOfEachForm_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<bool>("userLock");
        QTest::addColumn<QString>("shot");
        QTest::newRow("matrix with login") << "752" << true << true << true << "add_edit_page_add";
        QTest::newRow("matrix without login") << "735" << true << false << false << "add_edit_page_add_no_login";
        QTest::newRow("no address, with login") << "758" << false << true << true << "add_edit_page_no_ip_add";
        QTest::newRow("no address, lock without login") << "627" << false << false << true << "add_edit_page_no_ip_lock_only";
    }
    void addsARecordOfEachForm()
    {
        QFETCH(QString, kvId);
        QFETCH(bool, address);
        QFETCH(bool, credentials);
        QFETCH(bool, userLock);
        QFETCH(QString, shot);
        test::AddEditFixture f;
        // Puts the name "Taken" in the store, so that the first save below meets a duplicate.
        f.store({homeRecord(1, "Taken", "612", 612, 0)});
        auto *page = f.open<AddEditPage>(kvId, "add", homeRecord(1, "Taken", "612", 612, 0));
        QVERIFY(page);
        // Add mode starts blank from the model, whatever record was passed.
        QCOMPARE(page->nameField()->text(), QString());
        QCOMPARE(page->ipField() != nullptr, address);
        QCOMPARE(page->testButton() != nullptr, address);
        QCOMPARE(page->userField() != nullptr, credentials);
        QCOMPARE(page->userLockButton() != nullptr, userLock);
        // Deleting and resetting need a stored record, so an add page offers neither.
        QVERIFY(!page->deleteButton() && !page->resetButton());
        QVERIFY(page->findChild<ImageCard *>());
        if (credentials) {
            QCOMPARE(page->userField()->text(), QString());
            QCOMPARE(page->passwordField()->text(), QString());
            QCOMPARE(page->passwordField()->edit()->echoMode(), QLineEdit::Password);
            page->passwordField()->eyeButton()->click();
            QCOMPARE(page->passwordField()->edit()->echoMode(), QLineEdit::Normal);
        }
        test::saveScreenshot(f.window(), shot);

        // Every field shown is wrong at once: the name is a duplicate, 300 is beyond the 255 an
        // address part can hold, and the user name is still empty. One click must mark them all,
        // not just the first.
        type(page->nameField(), "Taken");
        if (address)
            type(page->ipField(), "192.168.1.300");
        page->saveButton()->click();
        // Compared without waiting: the errors must be there when the click returns.
        QCOMPARE(page->nameField()->error(), QStringLiteral("This name already exists."));
        if (address)
            QCOMPARE(page->ipField()->error(), QStringLiteral("Invalid IP address."));
        if (credentials)
            QCOMPARE(page->userField()->error(), QStringLiteral("Required"));
        test::saveScreenshot(f.window(), shot + QStringLiteral("_invalid"));
        QVERIFY(!f.atHome());

        // type() clears the field first, so this replaces the refused name instead of adding to
        // it.
        type(page->nameField(), "Rack 2");
        if (address)
            type(page->ipField(), "127.0.0.1");
        if (credentials) {
            type(page->userField(), "admin");
            type(page->passwordField(), "pw");
        }
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        // Looked up by name because the store gives the new record its id.
        const auto saved = f.storedByName("Rack 2");
        QVERIFY(saved);
        QCOMPARE(saved->kvId.get(), kvId);
        // A model without an address is stored with an empty one, and a model without a login with
        // no user name or an empty one.
        QCOMPARE(saved->ipaddr.get(), address ? QStringLiteral("127.0.0.1") : QString());
        QCOMPARE(saved->username.value_or(QString()), credentials ? QStringLiteral("admin") : QString());
    }

    void editsAndStaysOnEnter()
    {
        test::AddEditFixture f;
        DeviceItem record = homeRecord(4, "Rack", "752", 752, 0);
        f.store({record});
        auto *page = f.open<AddEditPage>("752", "edit", record);
        QVERIFY(page);
        QCOMPARE(page->ipField()->text(), QStringLiteral("127.0.0.1"));
        type(page->ipField(), "10.0.0.9");
        type(page->passwordField(), "new");
        QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        // An edited record is stored by Enter and stays open, saying so.
        QTRY_COMPARE(f.stored(4)->ipaddr.get(), QStringLiteral("10.0.0.9"));
        // Not waited for: the address has arrived, and the password must have come with the same
        // save.
        QCOMPARE(f.stored(4)->password.value_or(QString()), QStringLiteral("new"));
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Saved."));
        QVERIFY(!f.atHome());
        // The Save button, unlike Enter, closes the page after storing.
        type(page->nameField(), "Rack renamed");
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        QCOMPARE(f.stored(4)->tag.get(), QStringLiteral("Rack renamed"));
    }

    // A login changed on the page, saved, then put back and saved again,
    // while a peer changes other parts of the same record in between: each
    // save stores the login as the page holds it, user name and password
    // together, and what the peer stored stays.
    void aLoginPutBackBesideAPeersChange_data()
    {
        // `first` has to equal what the record starts with, admin and secret, because the test
        // ends by expecting that login again.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("changed");
        QTest::newRow("password") << "password" << "secret" << "n3w-pass";
        QTest::newRow("user name") << "user" << "admin" << "operator";
    }
    void aLoginPutBackBesideAPeersChange()
    {
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, changed);
        test::AddEditFixture f;
        DeviceItem record = homeRecord(4, "Rack", "752", 752, 0);
        record.portnamelist = QStringLiteral("{\"1\":{\"name\":\"Cam\"}}");
        f.store({record});
        // Opened from the record as read back, so the page holds the port list and data from
        // before the peer's changes.
        auto *page = f.open<AddEditPage>("752", "edit", *f.stored(4));
        QVERIFY(page);
        FormField *typed = field == QLatin1String("password") ? page->passwordField() : page->userField();
        // Enter in the password field stores the edit and keeps the page open.
        const auto saveAs = [&](const QString &value) {
            type(typed, value);
            QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        };
        // Reads both halves of the login in one go, so a save that stored only one of them is
        // noticed. A missing record gives an empty list, which fails the comparison instead of
        // dereferencing nothing.
        const auto login = [&] {
            const std::optional<DeviceItem> stored = f.stored(4);
            return stored ? QStringList{stored->username.value_or(QString()), stored->password.value_or(QString())}
                          : QStringList{};
        };
        const QStringList firstLogin{QStringLiteral("admin"), QStringLiteral("secret")};
        QStringList changedLogin = firstLogin;
        // Index 0 is the user name and 1 the password: the rows expect {admin, n3w-pass} and
        // {operator, secret}.
        changedLogin[field == QLatin1String("password") ? 1 : 0] = changed;

        saveAs(changed);
        QTRY_COMPARE(login(), changedLogin);
        // The first save has to be finished before the peer writes, or the peer's changes would
        // not lie between the two saves.
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Saved."));
        DeviceData &store = f.devices();
        // The peer adds port 2 beside port 1 and a zoom option to the data. The page knows of
        // neither, so a save that wrote back its whole record would lose both.
        QVERIFY(test::peerChangesStoredMap(store, 4, "portnamelist", [](Json &ports) { ports["2"]["name"] = "Peer"; }));
        QVERIFY(test::peerChangesStoredMap(store, 4, "data", [](Json &data) { data["options"]["zoom"] = 2; }));

        saveAs(first);
        // Waits on the store and not on "Saved.", which may still be showing from the first save.
        QTRY_COMPARE(login(), firstLogin);
        const std::optional<DeviceItem> stored = f.stored(4);
        QVERIFY(stored);
        // Compared as parsed JSON, so spacing and key order in the stored text do not matter.
        QCOMPARE(jsonDecode(stored->portnamelist.get()),
                 Json::parse(R"({"1":{"name":"Cam"},"2":{"name":"Peer"}})"));
        QCOMPARE(jsonDecode(stored->data.get()), Json::parse(R"({"options":{"zoom":2}})"));
        QCOMPARE(stored->tag.get(), QStringLiteral("Rack"));
        QCOMPARE(typed->text(), first);
    }

    void editFromTheHomeListReloadsIt()
    {
        test::AddEditFixture f;
        f.store({homeRecord(9, "Rack", "612", 612, 0)});
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        test::clickHomeRowEdit(home, 0);
        AddEditPage *page = nullptr;
        // The assignment is part of the condition, so every poll looks at the top page again until
        // the cast succeeds.
        QTRY_VERIFY((page = qobject_cast<AddEditPage *>(f.navigator()->top())));
        QCOMPARE(page->nameField()->text(), QStringLiteral("Rack"));
        QCOMPARE(page->userField()->text(), QStringLiteral("admin"));
        type(page->nameField(), "Rack renamed");
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        // The row the list draws carries the new name.
        QTRY_COMPARE(test::homeRowTags(home), QStringList{QStringLiteral("Rack renamed")});
        QVERIFY(test::homeRows(home)->isVisible());
    }

    // The device was deleted after the page opened: the save, by Save or by
    // Enter in the password field, is refused and the page says why (not
    // "Saved.").
    void refusedSaveSaysWhy_data()
    {
        // The model 735 has no login and so no password field to press Enter in; the Enter row
        // therefore takes 752, which has one.
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<bool>("enter");
        QTest::newRow("Save") << "735" << false;
        QTest::newRow("Enter") << "752" << true;
    }
    void refusedSaveSaysWhy()
    {
        QFETCH(QString, kvId);
        QFETCH(bool, enter);
        test::AddEditFixture f;
        f.store({test::homeRecord(4, "Rack", kvId, kvId.toInt(), 0)});
        auto *page = f.open<AddEditPage>(kvId, "edit", *f.stored(4));
        QVERIFY(page);
        // waitTask returns only when the deletion has ended, so the save below is sure to find the
        // record gone.
        QVERIFY(test::waitTask(f.devices().deleteDevice(4)));
        type(page->nameField(), "Renamed");
        if (enter) {
            type(page->passwordField(), "new");
            QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        } else {
            page->saveButton()->click();
        }
        QTRY_COMPARE(f.pageMessage(page), kDeletedSinceRead);
        QVERIFY(!f.atHome());
        // The refused save must not bring the record back as a new one.
        QVERIFY(!f.stored(4));
        if (!enter)
            test::saveScreenshot(f.window(), QStringLiteral("add_edit_page_save_refused"));
    }

    void failedSaveStaysOnThePage()
    {
        test::AddEditFixture f;
        auto *page = f.open<AddEditPage>("735", "add");
        QVERIFY(page);
        // The store goes away under the page: every write is refused.
        f.context().kv().closeAll();
        type(page->nameField(), "Lost");
        type(page->ipField(), "127.0.0.1");
        page->saveButton()->click();
        // A store that refuses the write gives a different message from a record that was deleted;
        // both keep the page open.
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Failed to save the device."));
        QVERIFY(!f.atHome());
        // What was typed stays in the form, so the user can try again without entering it anew.
        QCOMPARE(page->nameField()->text(), QStringLiteral("Lost"));
        test::saveScreenshot(f.window(), QStringLiteral("add_edit_page_save_failed"));
    }

    // Test logs in as opening the device does (the peer test compares the
    // two at port 80): nothing takes the connection here.
    void testReportsReachability_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("host refuses") << "612" << "127.0.0.9"
                                      << "The device at 127.0.0.9 refused the connection: nothing there takes "
                                         "connections on that port. Check that the address is this device's and that it "
                                         "has finished starting, then try again.";
        QTest::newRow("kind outside the catalog is never tried") << "-18" << "127.0.0.1" << "Network connection error";
    }
    void testReportsReachability()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, address);
        QFETCH(QString, message);
        test::AddEditFixture f;
        DeviceItem record = homeRecord(5, "Probe", kvId, 612, 0, address);
        // Only record 6 is stored. Record 5 exists just as the page's argument, so finding it in
        // the store at the end would mean that Test had written it.
        f.store({homeRecord(6, "Other", "612", 612, 1)});
        // The page is always that of model 612, while the record carries the row's kind. That is
        // how a kind the catalog lacks can reach the page at all.
        auto *page = f.open<AddEditPage>("612", "edit", record);
        QVERIFY(page);
        page->testButton()->click();
        // The connection attempt gets 8 s in place of the macro's usual 5.
        QTRY_COMPARE_WITH_TIMEOUT(f.pageMessage(page), message, 8000);
        // Test stores nothing.
        QVERIFY(!f.stored(5));
    }

    // The refusal is read only in the locked rows; the others leave it empty. There, the test goes
    // through the confirmation instead.
    void deleteAndResetRespectTheLock_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("delete") << "752" << "delete" << false << "";
        QTest::newRow("delete refused while locked") << "752" << "delete" << true
                                                     << "Deactivate User Lock to delete this device.";
        QTest::newRow("reset") << "752" << "reset" << false << "";
        QTest::newRow("reset refused while locked") << "752" << "reset" << true
                                                    << "Deactivate User Lock to reset local app data.";
        QTest::newRow("delete without an address") << "758" << "delete" << false << "";
        QTest::newRow("reset without an address refused while locked")
            << "758" << "reset" << true << "Deactivate User Lock to reset local app data.";
    }
    void deleteAndResetRespectTheLock()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, action);
        QFETCH(bool, locked);
        QFETCH(QString, refusal);
        test::AddEditFixture f;
        DeviceItem record = homeRecord(7, "Matrix", kvId, kvId.toLongLong(), 0, "127.0.0.1",
                                       locked ? lockedIpData() : QStringLiteral("{\"family\": 1}"));
        // These fields are filled so that the reset has something to empty; the record's data is
        // filled in both the locked and the open case.
        record.savemodelist = QStringLiteral("{\"s\": 1}");
        record.portnamelist = QStringLiteral("{\"p\": 1}");
        record.layoutData = QStringLiteral("{\"l\": 1}");
        f.store({record});
        auto *page = f.open<AddEditPage>(kvId, "edit", record);
        QVERIFY(page);
        // The page of model 758 has no address field, so there is nothing to check for it. Where
        // there is one, the lock disables it and hides its helper, while the name stays open to
        // editing.
        if (page->ipField()) {
            QCOMPARE(page->ipField()->edit()->isEnabled(), !locked);
            QCOMPARE(page->ipHelper()->isVisible(), !locked);
        }
        QVERIFY(page->nameField()->edit()->isEnabled());
        if (locked && page->ipField())
            test::saveScreenshot(f.window(), QStringLiteral("add_edit_page_locked_address"));
        // Edits not saved are not part of a reset.
        type(page->nameField(), "Unsaved");
        (action == "delete" ? static_cast<QAbstractButton *>(page->deleteButton()) : page->resetButton())->click();
        // With the lock on, the refusal appears on the page and the record stays. No confirmation
        // is answered, so the rest of the test does not apply.
        if (locked) {
            QTRY_COMPARE(f.pageMessage(page), refusal);
            QVERIFY(f.stored(7));
            return;
        }
        const QString question = action == "delete" ? QStringLiteral("Are you sure you want to delete this device?")
                                                    : QStringLiteral("Are you sure you want to reset local app data?");
        // Declined first: the page must stay open, and the same button must ask again when clicked
        // a second time.
        QVERIFY(f.answerConfirmation(question, false));
        test::settle(f.window());
        QVERIFY(!f.atHome());
        (action == "delete" ? static_cast<QAbstractButton *>(page->deleteButton()) : page->resetButton())->click();
        QVERIFY(f.answerConfirmation(question, true));
        QTRY_VERIFY(f.atHome());
        const auto after = f.stored(7);
        if (action == "delete") {
            QVERIFY(!after);
            return;
        }
        QVERIFY(after);
        // Still the stored name and not "Unsaved": the reset wrote its own fields and left the
        // form's edits out.
        QCOMPARE(after->tag.get(), QStringLiteral("Matrix"));
        for (const QString &field : {after->data.get(), after->savemodelist.get(), after->portnamelist.get(),
                                     after->layoutData.get(), after->modenamelist.get()})
            QCOMPARE(field, QString());
        // The page has closed by now, so the message is looked for among the overlays and not on
        // the page.
        QCOMPARE(f.overlayMessage(), QStringLiteral("Local app data reset."));
    }

    void portraitStacksThePictureAboveTheForm()
    {
        test::AddEditFixture f;
        DeviceItem record = homeRecord(8, "Narrow", "758", 758, 0, "10.1.1.1");
        record.layoutData = QStringLiteral("{\"x\":1}");
        f.store({record});
        // Home is shown first because the window has to exist before it can be resized; open()
        // would otherwise create it at its own size.
        f.showHome();
        f.window()->resize(420, 760);
        auto *page = f.open<AddEditPageNoIp>("758", "edit", record);
        QVERIFY(page);
        QTRY_VERIFY(page->findChild<ImageCard *>());
        ImageCard *card = page->findChild<ImageCard *>();
        // The picture must end at or above the top of the name field. It is polled, since the
        // layout may still be settling after the resize.
        QTRY_VERIFY(card->geometry().bottom() <= page->nameField()->mapTo(page, QPoint(0, 0)).y());
        test::saveScreenshot(f.window(), QStringLiteral("add_edit_page_no_ip_portrait"));
        type(page->nameField(), "Narrow 2");
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        // A device without an address keeps the one it has.
        QCOMPARE(f.stored(8)->ipaddr.get(), QStringLiteral("10.1.1.1"));
        QCOMPARE(f.stored(8)->tag.get(), QStringLiteral("Narrow 2"));

        // Reset made in portrait: stored, without a closing message.
        page = f.open<AddEditPageNoIp>("758", "edit", *f.stored(8));
        QVERIFY(page);
        // Clears any message left from the save above, which the check for an empty overlay at the
        // end would otherwise read.
        closeAllSnackbars();
        test::LogCapture log;
        page->resetButton()->click();
        QVERIFY(f.answerConfirmation(QStringLiteral("Are you sure you want to reset local app data?"), true));
        QTRY_VERIFY(f.atHome());
        QCOMPARE(f.stored(8)->layoutData.get(), QString());
        // The 7 is the length of {"x":1}, the layout stored at the start, so this also shows that
        // the save in between kept it.
        QVERIFY(log.contains(QStringLiteral("Reset App Data (NoIP): Clearing layoutData for device 8, current length=7")));
        QCOMPARE(f.overlayMessage(), QString());
    }

    // Reset App Data empties the four fields as stored: keys another writer
    // stored after the page was opened go too, and the rest of the record
    // stays as stored.
    void resetEmptiesWhatAnotherWriterStoredMeanwhile()
    {
        test::AddEditFixture f;
        DeviceItem record = homeRecord(8, "Hall", "758", 758, 0, "10.1.1.1");
        record.portnamelist = QStringLiteral("{\"1\":{\"name\":\"Cam\"}}");
        record.data = QStringLiteral("{\"options\":{\"zoom\":2}}");
        f.store({record});
        // The page gets its copy of the record here, before the peer's three writes, so all that
        // they add is unknown to it.
        auto *page = f.open<AddEditPageNoIp>("758", "edit", *f.stored(8));
        QVERIFY(page);
        DeviceData &store = f.devices();
        QVERIFY(test::peerChangesStoredMap(store, 8, "portnamelist", [](Json &ports) { ports["2"]["name"] = "Peer"; }));
        QVERIFY(test::peerChangesStoredMap(store, 8, "data", [](Json &data) { data["pairing"] = "peer"; }));
        // The mode names were empty when the page opened. A reset that cleared only the fields the
        // page knew to be filled would leave this one behind.
        QVERIFY(test::peerChangesStoredMap(store, 8, "modenamelist", [](Json &modes) { modes["1"] = "Peer mode"; }));
        page->resetButton()->click();
        QVERIFY(f.answerConfirmation(QStringLiteral("Are you sure you want to reset local app data?"), true));
        QTRY_VERIFY(f.atHome());
        const std::optional<DeviceItem> stored = f.stored(8);
        QVERIFY(stored);
        QCOMPARE(stored->portnamelist.get(), QString());
        QCOMPARE(stored->modenamelist.get(), QString());
        QCOMPARE(stored->savemodelist.get(), QString());
        QCOMPARE(stored->data.get(), QString());
        // Name and address lie outside the reset and must come through unchanged.
        QCOMPARE(stored->tag.get(), QStringLiteral("Hall"));
        QCOMPARE(stored->ipaddr.get(), QStringLiteral("10.1.1.1"));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAddEditPage)
#include "tst_add_edit_page.moc"
