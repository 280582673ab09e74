// Switch Management of a KV-758 edits copies of the switch list: Save refuses
// an empty address, a flagged field, an id that is no number and a duplicate
// id, writing nothing; a save it takes writes the list in page order, drops
// the data read from switch ids no longer listed and keeps everything else.
#include "core/common/json_read.h"
#include "core/devices/kv758/device.h"
#include "core/devices/kv758/switch_pages.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace kelzo;
using kelzo::kv758::Device;
using kelzo::test::retype;
using kelzo::vlanswitch::SwitchManagementPage;

namespace {

// Exercises the page that edits a device's switch list, through its cards, its buttons and save().
// Refused saves are driven by a table with one row for each reason, and compare the whole settings
// before and after. Accepted saves are checked in the settings and in the device's switch entries,
// and once in the record's stored text as well. Typing into a card checks the field at once, but
// the device keeps its old list until a save succeeds.
QDialog *messageDialog(QWidget *page)
{
    // Searches from the top-level window, since the dialog need not be a child of the page. Hidden
    // dialogs are passed over, so one that was already closed is not taken for a new message.
    for (QDialog *dialog : page->window()->findChildren<QDialog *>(QStringLiteral("messageDialog")))
        if (dialog->isVisible())
            return dialog;
    // Null lets callers poll with QTRY_VERIFY until the message appears.
    return nullptr;
}

// Keeps the device's order, so a comparison checks the order as well as the ids. An entry without
// an id shows up as 0.
QList<qint64> idsOf(const Device &device)
{
    QList<qint64> ids;
    for (const vlanswitch::SwitchEntry &entry : device.switchEntries())
        ids << entry.switchId.value_or(0);
    return ids;
}

} // namespace

class TestKv758SwitchManagement : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    // Makes one switch per address, and the tests count on ids that follow the order of the
    // addresses: two addresses give switches 1 and 2. The record has to be set before init(),
    // which works from it.
    std::unique_ptr<Device> device(const QStringList &addresses)
    {
        auto made = std::make_unique<Device>(m_sandbox->context());
        made->item = test::kv758Record(addresses);
        made->init();
        return made;
    }

private Q_SLOTS:
    void init()
    {
        applyTheme(*qApp);
        m_sandbox = std::make_unique<test::Sandbox>();
    }
    // Each test holds its device in a local variable, so the device is gone before its sandbox is
    // reset here.
    void cleanup() { m_sandbox.reset(); }

    // An empty firstId or address leaves that field as it is, while secondId is typed in even when
    // empty. That is how the "flagged field" row clears the id of the second card.
    void saveRefuses_data()
    {
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("secondId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty address") << "" << "" << "2" << "Invalid Input" << "IP Address cannot be empty.";
        QTest::newRow("flagged field") << "" << "10.0.0.2" << "" << "Validation Error"
                                       << "Please fix all validation errors before saving.";
        // All digits, so the field itself is not flagged, but 12345678901234567890 is above
        // 9223372036854775807, the largest qint64. The save refuses it with a message naming the
        // item, counted from 1.
        QTest::newRow("twenty digits") << "" << "10.0.0.2" << "12345678901234567890" << "Invalid Input"
                                       << "Invalid Switch ID format for item 2.";
        // The two ids differ as text but are the same number, so duplicates have to be looked for
        // after conversion. The message shows the number 3, not the typed "03".
        QTest::newRow("3 and 03") << "3" << "10.0.0.2" << "03" << "Invalid Input"
                                  << "Duplicate Switch ID (3) found. Switch IDs must be unique.";
    }
    void saveRefuses()
    {
        QFETCH(QString, firstId);
        QFETCH(QString, address);
        QFETCH(QString, secondId);
        QFETCH(QString, title);
        QFETCH(QString, text);
        auto matrix = device({QStringLiteral("10.0.0.1")});
        // A copy taken before the page exists, to be compared with the settings after the refused
        // save.
        const Json before = matrix->settings;
        SwitchManagementPage page(matrix.get(), matrix.get());
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.switchCount(), 1);
        // A lone switch has no remove button, so the list cannot be emptied from the page. With
        // two switches the button is there.
        QVERIFY(!page.card(0).remove);

        QTest::mouseClick(page.addButton(), Qt::LeftButton);
        QCOMPARE(page.switchCount(), 2);
        QCOMPARE(page.card(1).heading->text(), QStringLiteral("Switch 2"));
        // A new card has no address yet and is still not flagged. The "empty address" row
        // therefore gets its own message at save, not the general one about validation errors.
        QVERIFY(page.invalidFields(1).isEmpty());
        if (!firstId.isEmpty())
            retype(page.card(0).switchId, firstId);
        if (!address.isEmpty())
            retype(page.card(1).address, address);
        retype(page.card(1).switchId, secondId);

        QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        QTRY_VERIFY(messageDialog(&page));
        QDialog *dialog = messageDialog(&page);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(), text);
        // Converting to QByteArray compares the characters of the tag, where two plain char
        // pointers would compare addresses.
        if (QTest::currentDataTag() == QByteArray("flagged field")) {
            QCOMPARE(page.card(1).error->text(), QStringLiteral("Invalid: switchId"));
            test::saveScreenshot(&page, QStringLiteral("kv758_switch_management_refused"));
        }
        dialog->accept();
        // Nothing written, every edit kept.
        QCOMPARE(matrix->settings, before);
        QCOMPARE(page.switchCount(), 2);
        QCOMPARE(page.card(1).switchId->text(), secondId);
    }

    // Renumbering 2 to 7 and adding a switch: the list in page order, the
    // data of ids no longer listed gone, other keys and a foreign model kept.
    void saveWritesTheList()
    {
        auto matrix = device({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")});
        // The stored list is changed before the page is built, because the page works on copies of
        // what it finds then.
        matrix->settings["options"]["switches"][1]["model"] = "KV-999";
        matrix->settings["options"]["switches"][1]["ipaddr"] = " 10.0.0.2 ";
        // These keys test what counts as switch data. "streams" holds an object just as "9" does
        // but is not a number, so it stays, while "9" names no listed switch and has to go.
        matrix->settings["streams"] = Json::object();
        matrix->settings["notes"] = "kept";
        matrix->settings["9"] = Json::object();
        // Makes sure there is data for switch 2 to drop. Otherwise its absence after the save
        // would prove nothing.
        QVERIFY(matrix->settings.contains("2"));
        QSignalSpy changes(matrix.get(), &DeviceObject::changed);

        SwitchManagementPage page(matrix.get(), matrix.get());
        page.resize(1024, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.switchCount(), 2);
        QVERIFY(page.card(1).remove);
        QCOMPARE(page.card(1).model->currentText(), QStringLiteral("KV-999"));
        retype(page.card(1).switchId, QStringLiteral("7"));
        retype(page.card(0).alias, QStringLiteral("  rack A "));
        // The page still works with ids 1 and 2 here, as the 7 is only typed, so the new switch
        // becomes 3 and not 8.
        QTest::mouseClick(page.addButton(), Qt::LeftButton);
        // The working ids count, not the one being typed.
        QCOMPARE(page.card(2).heading->text(), QStringLiteral("Switch 3"));
        retype(page.card(2).address, QStringLiteral(" 10.0.0.3"));
        QCOMPARE(page.invalidFields(2), QStringList{QStringLiteral("ipaddr")});
        QVERIFY(page.card(2).error->isVisible());
        test::saveScreenshot(&page, QStringLiteral("kv758_switch_management"));
        retype(page.card(2).address, QStringLiteral("10.0.0.3"));
        QVERIFY(page.invalidFields(2).isEmpty());
        QVERIFY(!page.card(2).error->isVisible());

        QVERIFY(page.save());
        // The renumbered switch keeps its place in the middle. The list is not sorted by id.
        QCOMPARE(idsOf(*matrix), (QList<qint64>{1, 7, 3}));
        const Json &options = matrix->settings["options"];
        QCOMPARE(options["switchCount"], Json(3));
        QCOMPARE(options["switches"][0]["alias"], Json("rack A"));
        QCOMPARE(options["switches"][1]["ipaddr"], Json("10.0.0.2"));
        QCOMPARE(options["switches"][1]["model"], Json("KV-999"));
        // The added switch gets the device's own model and 48 ports without either being chosen,
        // while the foreign model beside it is left alone.
        QCOMPARE(options["switches"][2]["model"], Json("KV-758"));
        QCOMPARE(options["switches"][2]["portCount"], Json(48));
        for (const char *gone : {"2", "9"})
            QVERIFY2(!matrix->settings.contains(gone), gone);
        for (const char *kept : {"1", "streams", "notes"})
            QVERIFY2(matrix->settings.contains(kept), kept);
        // The pages hear of the new list.
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &notice) {
            return notice.first().value<DeviceChanges>().testFlag(DeviceChange::switches);
        }));
        // The record carries the list the page wrote.
        QVERIFY(matrix->item.portnamelist.get().contains(QStringLiteral("\"switchId\":7")));
        // Switch 7 has no ports until it is read; switch 1 keeps its 48.
        QCOMPARE(matrix->ports.size(), size_t(48));
    }

    // Removing a switch takes its card and, once saved, its data; Reload
    // brings back what is stored and clears the error lines.
    void removeAndReload()
    {
        auto matrix = device({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")});
        SwitchManagementPage page(matrix.get(), matrix.get());
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        retype(page.card(0).switchId, QString());
        QCOMPARE(page.invalidFields(0), QStringList{QStringLiteral("switchId")});
        // The cleared id was never saved, so Reload can bring back the stored 1, and the error has
        // to go with the edit that caused it.
        QTest::mouseClick(page.reloadButton(), Qt::LeftButton);
        QCOMPARE(page.card(0).switchId->text(), QStringLiteral("1"));
        QVERIFY(page.invalidFields(0).isEmpty());

        // Takes away the card only. The data kept under "2" is dropped by the save that follows.
        QTest::mouseClick(page.card(1).remove, Qt::LeftButton);
        QCOMPARE(page.switchCount(), 1);
        QVERIFY(page.save());
        QCOMPARE(idsOf(*matrix), QList<qint64>{1});
        QCOMPARE(matrix->settings["options"]["switchCount"], Json(1));
        QVERIFY(!matrix->settings.contains("2"));
    }
};

QTEST_MAIN(TestKv758SwitchManagement)
#include "tst_kv758_switch_management.moc"
