/*
 * Drives the web link page and the remote Dante page as a user would, then reads the stored record
 * back to see what a save or deletion left. Each test builds its own fixture, opens a page in add
 * or edit mode, types, and clicks a button. A successful action shows as a return to the home
 * page, so the store is read after atHome() holds; a refused one puts an error on the field
 * instead.
 */
#include "core/common/value_helpers.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/devices/add_edit/add_edit_page_remote_dante.h"
#include "ui/devices/add_edit/add_edit_page_web_link.h"

#include <QToolButton>

using namespace kelzo;
using test::homeRecord;
using test::type;

class TestEntryPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void webAddress_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stored");
        // Column order has to match the addColumn calls: entry, error, stored. A row fills either
        // error or stored, and that choice decides which half of webAddress() runs.
        QTest::newRow("without a scheme") << "192.168.1.50/control" << "" << "http://192.168.1.50/control";
        QTest::newRow("https kept") << "  https://panel.local:8443/a?b=1 " << "" << "https://panel.local:8443/a?b=1";
        // The scheme alone is not an empty entry, so it gives the URL message, whereas the three
        // spaces further down count as empty and give Required.
        QTest::newRow("no host") << "http://" << "Enter a valid http or https URL" << "";
        QTest::newRow("other scheme") << "ftp://host/x" << "Enter a valid http or https URL" << "";
        QTest::newRow("spaces only") << "   " << "Required" << "";
    }
    void webAddress()
    {
        QFETCH(QString, entry);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        test::AddEditFixture f;
        auto *page = f.open<AddEditPageWebLink>("-3", "add");
        QVERIFY(page);
        QVERIFY(!page->deleteButton());
        type(page->nameField(), "Panel");
        type(page->urlField(), entry);
        page->saveButton()->click();
        if (!error.isEmpty()) {
            QCOMPARE(page->urlField()->error(), error);
            // The page could leave a moment after the click, so the check that it stayed comes
            // after settling.
            test::settle(page);
            QVERIFY(!f.atHome());
            test::saveScreenshot(f.window(), QStringLiteral("web_link_page_invalid"));
            return;
        }
        QTRY_VERIFY(f.atHome());
        const auto saved = f.storedByName("Panel");
        QVERIFY(saved);
        // Parsed objects are compared whole, so a missing or additional key fails the test while
        // spacing in the stored text does not matter.
        QCOMPARE(jsonDecode(saved->data.get()), (Json{{"webUrl", stored}, {"openMode", "external"}}));
        QCOMPARE(saved->ipaddr.get(), QString());
    }

    void editsAndDeletesAWebLink()
    {
        test::AddEditFixture f;
        // Starts with an address and an additional key x, neither of which may survive the save:
        // the later checks expect exactly webUrl and openMode, and an empty address.
        const DeviceItem record = homeRecord(21, "Panel", "-3", 10003, 0, "10.0.0.5",
                                             "{\"webUrl\": \"http://a.local\", \"openMode\": \"external\", \"x\": 1}");
        f.store({record, homeRecord(22, "Rack", "612", 612, 1)});
        auto *page = f.open<AddEditPageWebLink>("-3", "edit", record);
        QVERIFY(page);
        QCOMPARE(page->urlField()->text(), QStringLiteral("http://a.local"));
        test::saveScreenshot(f.window(), QStringLiteral("web_link_page_edit"));
        type(page->nameField(), "Rack");
        page->saveButton()->click();
        QCOMPARE(page->nameField()->error(), QStringLiteral("This name already exists."));
        // Going back to the record's own name must pass the duplicate check, though that name is
        // in the store.
        type(page->nameField(), "Panel");
        type(page->urlField(), "b.local/x");
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        QCOMPARE(jsonDecode(f.stored(21)->data.get()),
                 (Json{{"webUrl", "http://b.local/x"}, {"openMode", "external"}}));
        QCOMPARE(f.stored(21)->ipaddr.get(), QString());

        page = f.open<AddEditPageWebLink>("-3", "edit", *f.stored(21));
        QVERIFY(page);
        page->deleteButton()->click();
        QVERIFY(f.answerConfirmation(QStringLiteral("Are you sure you want to delete this device?"), true));
        QTRY_VERIFY(f.atHome());
        QVERIFY(!f.stored(21));
    }

    void danteEntryKeepsItsSession()
    {
        test::AddEditFixture f;
        auto *page = f.open<AddEditPageRemoteDante>("-15", "add");
        QVERIFY(page);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("danteNotice")));
        test::saveScreenshot(f.window(), QStringLiteral("dante_page_add"));
        page->saveButton()->click();
        QCOMPARE(page->nameField()->error(), QStringLiteral("Required"));
        type(page->nameField(), "Dante A");
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        DeviceItem saved = *f.storedByName("Dante A");

        saved.data = QStringLiteral("{\"routes\": [1, 2]}");
        saved.ipaddr = QStringLiteral("10.9.9.9");
        f.store({saved});
        // Opened as the home list opens it: with the record as stored now.
        page = f.open<AddEditPageRemoteDante>("-15", "edit", *f.stored(saved.id.get()));
        QVERIFY(page);
        type(page->nameField(), "Dante B");
        page->saveButton()->click();
        QTRY_VERIFY(f.atHome());
        const auto edited = f.stored(saved.id.get());
        QCOMPARE(edited->tag.get(), QStringLiteral("Dante B"));
        // Compared as raw text: even a re-encoding that dropped the space in [1, 2] would fail
        // here.
        QCOMPARE(edited->data.get(), QStringLiteral("{\"routes\": [1, 2]}"));
        QCOMPARE(edited->ipaddr.get(), QString());

        page = f.open<AddEditPageRemoteDante>("-15", "edit", *edited);
        QVERIFY(page);
        page->deleteButton()->click();
        QVERIFY(f.answerConfirmation(QStringLiteral("Delete this Dante controller entry?"), true));
        QTRY_VERIFY(f.atHome());
        QVERIFY(!f.stored(saved.id.get()));
    }
};

QTEST_MAIN(TestEntryPages)
#include "tst_entry_pages.moc"
