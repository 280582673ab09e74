// A layout device added from the catalog and edited: its name, its member
// devices, its remote hub, its user lock, and what a refusing store does.
#include "support/log_capture.h"
#include "support/ui/home_rows.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "core/devices/framework/user_lock.h"
#include "core/common/value_helpers.h"
#include "core/data/kv_store.h"
#include "ui/app/app_pages.h"
#include "ui/app/unsupported_page.h"
#include "ui/catalog/catalog_pages.h"
#include "ui/devices/add_edit/add_edit_page_layout.h"
#include "ui/devices/add_edit/hub_device_picker_dialog.h"
#include "ui/devices/add_edit/hub_device_selection_section.h"
#include "ui/devices/add_edit/user_lock_modal.h"
#include "ui/home/home_page.h"
#include "ui/home/home_page_controller.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/custom_card.h"
#include "ui/widgets/image_card.h"
#include "ui/widgets/product_list_tile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QToolButton>

using namespace kelzo;
using test::homeRecord;
using test::type;

namespace {

// Two hubs, a remote, two matrices, another layout.
QList<DeviceItem> neighbours()
{
    // The ids matter to the tests: 20 and 21 can only be chosen as the remote hub, 3, 4 and 5 can
    // become members, and 6 has the same kvId as the device under test and must stay out of both
    // lists. Only 3 and 4 share the 10.0.0 prefix, so a search can leave 5 out.
    return {homeRecord(20, "Lobby hub", "-13", 10013, 0, ""),
            homeRecord(21, "", "-13", 10013, 1, ""),
            homeRecord(3, "Bar TV", "-10", 10010, 2, "10.0.0.5"),
            homeRecord(4, "Rack", "752", 752, 3, "10.0.0.9"),
            homeRecord(5, "Stage", "612", 612, 4, "192.168.1.7"),
            homeRecord(6, "Other panel", "-2", 10002, 5, "")};
}

// A record that is not there gives a null Json, so the comparison fails with a message and no
// empty optional is read.
Json storedData(const std::optional<DeviceItem> &record)
{
    return record ? jsonDecode(record->data.get()) : Json();
}

// Returns null when the picker does not show up in time, so a caller must check the result before
// using it.
HubDevicePickerDialog *openPicker(AddEditPageLayout *page)
{
    QTest::mouseClick(page->memberSection()->addButton(), Qt::LeftButton);
    HubDevicePickerDialog *picker = nullptr;
    // The lookup is repeated on each poll, because the picker becomes a child of the page only
    // some time after the click.
    if (!QTest::qWaitFor([&] { return (picker = page->findChild<HubDevicePickerDialog *>()) && picker->isVisible(); }))
        return nullptr;
    return picker;
}

// Gives the ids in the order of the cards, so a comparison checks the order of the members too.
// Cards that are not visible are left out, even while they are still children of the section.
QList<qint64> cardIds(AddEditPageLayout *page)
{
    QList<qint64> ids;
    for (QFrame *card : page->memberSection()->findChildren<QFrame *>(QStringLiteral("memberCard")))
        if (card->isVisible())
            ids.append(card->property("memberId").toLongLong());
    return ids;
}

// Device data with the user lock on, the name ("tag") locked, and the members 4 and 3 in that
// order.
QString lockedNameData()
{
    Json data = defaultUserLockMap();
    data["installer"]["userLock"] = true;
    data["installer"]["lockedFunctions"]["deviceProperties"]["tag"]["enabled"] = true;
    data["layout"] = Json{{"modenamelist", nullptr}, {"portnamelist", nullptr}, {"savemodelist", nullptr},
                          {"deviceList", Json::array({4, 3})}};
    // The password goes in last, because the function takes the finished JSON text and gives back
    // the text to store.
    return setUserLockPassword(jsonEncode(data), QStringLiteral("letmein"));
}

} // namespace

// Each test builds its own fixture with its own records, so none depends on what another one
// stored. A fixture must have its records stored before the home page or an edit page opens on
// them.
class TestLayoutDeviceSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, so a message left on screen can't be taken for one of the next test.
    void cleanup() { closeAllSnackbars(); }

    void addedFromTheCatalog()
    {
        test::AddEditFixture f;
        f.store(neighbours());
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        f.window()->resize(800, 600);
        home->controller()->onPressAdd();
        auto *catalog = f.topAs<CategoryPage>();
        QVERIFY(catalog);
        CustomCard *layouts = nullptr;
        // The cards may appear after the page itself, so the search below starts only once there
        // are some.
        QTRY_VERIFY(!catalog->findChildren<CustomCard *>().isEmpty());
        for (CustomCard *card : catalog->findChildren<CustomCard *>())
            if (card->category().title == QLatin1String("Layout"))
                layouts = card;
        QVERIFY(layouts);
        QTest::mouseClick(layouts, Qt::LeftButton, {}, QPoint(20, 20));
        auto *models = f.topAs<ProductListPage>();
        QVERIFY(models);
        ProductRow *row = nullptr;
        // The row is found by its kvId, which a change of product name or order does not touch.
        for (ProductRow *candidate : models->rows())
            if (candidate->product().kvId == QLatin1String("-2"))
                row = candidate;
        QVERIFY(row);
        // The layout page is built: the catalog no longer says it is missing.
        QVERIFY(!row->findChild<QLabel *>(QStringLiteral("noControlPage")));
        // The model is opened from the keyboard: the row needs the focus for Return to reach it.
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        auto *page = f.topAs<AddEditPageLayout>();
        QVERIFY(page);
        // A layout has no address field, and a device that is still being added has nothing to
        // delete.
        QVERIFY(!page->ipField() && !page->deleteButton());
        // A record never stored has no app data to reset.
        QVERIFY(!page->resetButton());
        QCOMPARE(page->memberSection()->titleLabel()->text(), QStringLiteral("Available Devices (0)"));
        // The hubs in list order, the one without a name by its id.
        QComboBox *hubs = page->hubBox();
        // "None" plus the two hubs of neighbours(); the other four records are not offered here.
        QCOMPARE(hubs->count(), 3);
        QCOMPARE(hubs->itemText(0), QStringLiteral("None"));
        QCOMPARE(hubs->itemText(1), QStringLiteral("Lobby hub"));
        QCOMPARE(hubs->itemText(2), QStringLiteral("Hub #21"));
        QVERIFY(page->findChild<ImageCard *>()->isVisible());
        test::saveScreenshot(f.window(), QStringLiteral("layout_setup_add_800x600"));
        f.window()->resize(1920, 1080);
        test::saveScreenshot(f.window(), QStringLiteral("layout_setup_add_1920x1080"));
        // Back to the small window for the remaining steps.
        f.window()->resize(800, 600);

        // Its user lock offers the layout page's ten functions, none locked.
        page->userLockButton()->click();
        UserLockModal *modal = nullptr;
        // The modal is looked up anew on each poll and must be visible, not merely created.
        QTRY_VERIFY((modal = page->findChild<UserLockModal *>()) && modal->isVisible());
        const QStringList functions = {"layout_lockEditToggle",  "layout_commandsBottomNav",    "layout_macrosBottomNav",
                                       "layout_variablesBottomNav", "layout_feedbackBubblesToggle", "layout_layoutRecovery",
                                       "deviceProperties_canvasSettings", "deviceProperties_manual",
                                       "deviceProperties_tcpConnections", "deviceProperties_httpSessions"};
        // Each function has a check box whose object name is "function_" and the function's name,
        // so a renamed function fails here with that name in the message.
        for (const QString &function : functions) {
            auto *box = modal->findChild<QCheckBox *>(QStringLiteral("function_") + function);
            QVERIFY2(box, qPrintable(function));
            QVERIFY(!box->isChecked());
        }
        test::saveScreenshot(f.window(), QStringLiteral("layout_device_user_lock"));
        modal->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
        // Waits until the modal is destroyed and not just hidden, so that no later lookup can find
        // it.
        QTRY_VERIFY(!page->findChild<UserLockModal *>());

        // Members: "Rack" by its name, then everything at 10.0.0.x; layouts and
        // hubs are never offered.
        HubDevicePickerDialog *picker = openPicker(page);
        QVERIFY(picker);
        QCOMPARE(picker->candidateIds(), (QList<qint64>{3, 4, 5}));
        QTest::keyClicks(picker->searchField(), QStringLiteral("rack"));
        // Select all works on the filtered list, so only 4, the "Rack", is marked here although
        // three devices are offered.
        QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), QStringLiteral("10.0.0"));
        QCOMPARE(picker->candidateIds(), (QList<qint64>{3, 4}));
        // The second select all covers 3 and 4. It must add 3 and leave 4 marked, which the
        // button's count of 2 confirms.
        QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
        QCOMPARE(picker->doneButton()->text(), QStringLiteral("Done (2)"));
        test::saveScreenshot(picker, QStringLiteral("layout_setup_picker_800x600"));
        QTest::mouseClick(picker->doneButton(), Qt::LeftButton);
        // The members come in the order they were marked: 4 from the first search, then 3. List
        // order would give 3, 4.
        QTRY_COMPARE(cardIds(page), (QList<qint64>{4, 3}));
        QCOMPARE(page->memberSection()->titleLabel()->text(), QStringLiteral("Available Devices (2)"));

        // The hub by keyboard; Enter in the name only checks it.
        hubs->setFocus();
        // One step down from "None" is the first hub, 20.
        QTest::keyClick(hubs, Qt::Key_Down);
        QCOMPARE(page->hubId(), std::optional<qint64>(20));
        type(page->nameField(), "Rack");
        QTest::keyClick(page->nameField()->edit(), Qt::Key_Return);
        QCOMPARE(page->nameField()->error(), QStringLiteral("This name already exists."));
        // Record 4 is already called "Rack". If Return had saved the page, a second record of that
        // name could turn up here.
        QVERIFY(!f.storedByName("Rack") || f.storedByName("Rack")->id.get() == 4);
        type(page->nameField(), "Meeting room");
        test::saveScreenshot(f.window(), QStringLiteral("layout_setup_add_filled"));
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        const std::optional<DeviceItem> stored = f.storedByName(QStringLiteral("Meeting room"));
        QVERIFY(stored);
        QCOMPARE(stored->kvId.get(), QStringLiteral("-2"));
        QCOMPARE(stored->modelid.get(), qint64(10002));
        // No layout is stored yet; the layout device page starts from the empty layout.
        QCOMPARE(stored->layoutData.get(), QString());
        // Compared as exact text, so the order of the keys counts as well. The three name lists
        // are written as null, the members keep the order of choice, and the hub is a number.
        QCOMPARE(stored->data.get(), QStringLiteral("{\"layout\":{\"modenamelist\":null,\"portnamelist\":null,"
                                                    "\"savemodelist\":null,\"deviceList\":[4,3],\"remoteHubId\":20}}"));

        // Opening it from the home list shows the layout page, which offers
        // the starter of a layout that was never stored.
        home = qobject_cast<MyHomePage *>(f.navigator()->top());
        QTRY_VERIFY(test::homeRowTags(home).contains(QStringLiteral("Meeting room")));
        test::clickHomeRow(home, test::homeRowTags(home).indexOf(QStringLiteral("Meeting room")));
        layout::LayoutDevicePage *layoutPage = nullptr;
        QTRY_VERIFY((layoutPage = f.navigator()->top()->findChild<layout::LayoutDevicePage *>()));
        QCOMPARE(layoutPage->scaffold()->title(), QStringLiteral("Meeting room"));
        layout::PageTemplateChooser *chooser = nullptr;
        QTRY_VERIFY((chooser = f.window()->findChild<layout::PageTemplateChooser *>()) && chooser->isVisible());
        chooser->reject();
        // The record had no layout right after the save. This wait ends only when the document
        // reports a stored one, even though the chooser was turned down.
        QTRY_VERIFY(layoutPage->document()->readReport().hadStoredLayout);
    }

    void editingKeepsOtherDataAndDropsTheHub()
    {
        test::AddEditFixture f;
        QList<DeviceItem> records = neighbours();
        // A deleted member (99) stays in the list; other entries stay as they are.
        records.append(homeRecord(7, "Panel", "-2", 10002, 6, "",
                                  QStringLiteral("{\"layout\":{\"modenamelist\":null,\"portnamelist\":\"p\","
                                                 "\"savemodelist\":null,\"deviceList\":[5,99,3],\"remoteHubId\":\"21\"},"
                                                 "\"extra\":{\"k\":1}}")));
        f.store(records);
        QVERIFY(f.showHome());
        // The hub id in this record is the string "21" and not a number; the page must still find
        // the hub for it.
        auto *page = f.open<AddEditPageLayout>("-2", "edit", *f.stored(7));
        QVERIFY(page);
        QCOMPARE(page->hubBox()->currentText(), QStringLiteral("Hub #21"));
        // Id 99 has no record, so it gets no card and the title counts 2, not 3.
        QCOMPARE(cardIds(page), (QList<qint64>{5, 3}));
        QCOMPARE(page->memberSection()->titleLabel()->text(), QStringLiteral("Available Devices (2)"));
        // Its own name is no conflict.
        QCOMPARE(page->nameField()->text(), QStringLiteral("Panel"));

        QToolButton *remove = nullptr;
        for (QFrame *card : page->memberSection()->findChildren<QFrame *>(QStringLiteral("memberCard")))
            if (card->property("memberId").toLongLong() == 5)
                remove = card->findChild<QToolButton *>(QStringLiteral("removeMember"));
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(cardIds(page), (QList<qint64>{3}));
        page->hubBox()->setFocus();
        // Home selects the first entry, "None", and the page then reports no hub at all.
        QTest::keyClick(page->hubBox(), Qt::Key_Home);
        QCOMPARE(page->hubId(), std::nullopt);
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        // Of [5,99,3] only 5 is gone. The hub's key is removed and not written as null, while "p"
        // and the whole "extra" entry come through unchanged.
        QCOMPARE(f.stored(7)->data.get(),
                 QStringLiteral("{\"layout\":{\"modenamelist\":null,\"portnamelist\":\"p\",\"savemodelist\":null,"
                                "\"deviceList\":[99,3]},\"extra\":{\"k\":1}}"));
        QCOMPARE(f.stored(7)->tag.get(), QStringLiteral("Panel"));

        // A hub that is gone is not offered back.
        DeviceItem stale = *f.stored(7);
        // Hub 55 matches no record, and there is no member list at all.
        stale.data = QStringLiteral("{\"installer\":{\"userLock\":false},\"layout\":{\"remoteHubId\":55}}");
        f.store({stale});
        // Opened from the list, as the home page opens it: the record as stored now.
        page = f.open<AddEditPageLayout>("-2", "edit", *f.stored(7));
        QVERIFY(page);
        QCOMPARE(page->hubBox()->currentIndex(), 0);
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        // Saving without touching anything drops the unknown hub and writes an empty member list
        // where there was none; the "installer" entry stays.
        QCOMPARE(storedData(f.stored(7)),
                 Json::parse(R"({"installer":{"userLock":false},"layout":{"deviceList":[]}})"));
    }

    void lockedRecordRefusesDeleteAndReset()
    {
        test::AddEditFixture f;
        QList<DeviceItem> records = neighbours();
        records.append(homeRecord(8, "Locked panel", "-2", 10002, 6, "", lockedNameData()));
        f.store(records);
        QVERIFY(f.showHome());
        f.window()->resize(800, 600);
        // Kept to compare at the end: a refused delete or reset must leave the stored text exactly
        // as it was.
        const QString lockedData = f.stored(8)->data.get();
        auto *page = f.open<AddEditPageLayout>("-2", "edit", *f.stored(8));
        QVERIFY(page);
        QVERIFY(!page->nameField()->edit()->isEnabled());
        // The lock closes the name field, but the members are still shown and the picker still
        // opens.
        QCOMPARE(cardIds(page), (QList<qint64>{4, 3}));
        test::saveScreenshot(f.window(), QStringLiteral("layout_setup_edit_locked_800x600"));
        f.window()->resize(1920, 1080);
        test::saveScreenshot(f.window(), QStringLiteral("layout_setup_edit_locked_1920x1080"));

        HubDevicePickerDialog *picker = openPicker(page);
        QVERIFY(picker);
        QCOMPARE(picker->width(), 500);
        // With the window 1080 high, the list of candidates may take up to 648.
        QVERIFY(picker->candidateArea()->height() <= f.window()->height() * 0.6);
        test::saveScreenshot(picker, QStringLiteral("layout_setup_picker_1920x1080"));
        // Escape leaves the members as they were.
        QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
        QTest::keyClick(picker, Qt::Key_Escape);
        QTRY_VERIFY(!page->findChild<HubDevicePickerDialog *>());
        // Select all had marked device 5 too, which is no member, so taking over the marks would
        // show up here.
        QCOMPARE(page->memberIds(), (QList<qint64>{4, 3}));

        page->deleteButton()->click();
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Deactivate User Lock to delete this device."));
        // The first message is closed so that the next check reads the one from the reset.
        closeAllSnackbars();
        page->resetButton()->click();
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Deactivate User Lock to reset local app data."));
        QCOMPARE(f.stored(8)->data.get(), lockedData);
    }

    void resetClearsTheLayoutAndItsChoices()
    {
        test::AddEditFixture f;
        QList<DeviceItem> records = neighbours();
        DeviceItem panel = homeRecord(9, "Panel", "-2", 10002, 6, "",
                                      QStringLiteral("{\"layout\":{\"deviceList\":[3],\"remoteHubId\":20}}"));
        // This text is 12 characters long, the number the log line must give.
        panel.layoutData = QStringLiteral("{\"pages\":[]}");
        records.append(panel);
        f.store(records);
        QVERIFY(f.showHome());
        f.window()->resize(800, 600);
        auto *page = f.open<AddEditPageLayout>("-2", "edit", *f.stored(9));
        QVERIFY(page);
        // The capture starts after the page is open, just before the reset that it is meant to
        // record.
        test::LogCapture log;
        page->resetButton()->click();
        QVERIFY(f.answerConfirmation(QStringLiteral("Are you sure you want to reset local app data?"), true));
        QTRY_VERIFY(f.atHome());
        // The reset empties the whole data text, so the members and the hub go together with the
        // layout.
        QCOMPARE(f.stored(9)->data.get(), QString());
        QCOMPARE(f.stored(9)->layoutData.get(), QString());
        // The length logged is that of the layout before the reset; afterwards it would be 0.
        QVERIFY(log.contains(QStringLiteral("Reset App Data (Layout): deviceId=9, kvId=-2, layoutData.length=12")));
        // The page has closed by now, so the message is read from the overlay and not from the
        // page.
        QCOMPARE(f.overlayMessage(), QStringLiteral("Local app data reset."));
    }

    void refusedWritesKeepThePageOpen()
    {
        test::AddEditFixture f;
        QList<DeviceItem> records = neighbours();
        records.append(homeRecord(10, "Panel", "-2", 10002, 6, ""));
        f.store(records);
        QVERIFY(f.showHome());
        auto *page = f.open<AddEditPageLayout>("-2", "edit", *f.stored(10));
        QVERIFY(page);
        // The store goes away under the page: every write is refused.
        f.context().kv().closeAll();
        type(page->nameField(), "Renamed");
        page->saveButton()->click();
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Failed to save the device."));
        QVERIFY(!f.atHome());
        closeAllSnackbars();
        page->deleteButton()->click();
        // The question is asked and confirmed before the write is tried, so the failure shows only
        // after the answer.
        QVERIFY(f.answerConfirmation(QStringLiteral("Are you sure you want to delete this device?"), true));
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Failed to delete the device."));
        QVERIFY(!f.atHome());
        closeAllSnackbars();
        page->resetButton()->click();
        QVERIFY(f.answerConfirmation(QStringLiteral("Are you sure you want to reset local app data?"), true));
        QTRY_COMPARE(f.pageMessage(page), QStringLiteral("Failed to reset local app data."));
        QVERIFY(!f.atHome());
        // The typed name outlives all three failures, so the user can try again without entering
        // it anew.
        QCOMPARE(page->nameField()->text(), QStringLiteral("Renamed"));
    }
};

QTEST_MAIN(TestLayoutDeviceSetup)
#include "tst_layout_device_setup.moc"
