// The layout kit catalog on the shipped kits and a temporary documents
// folder, driven by clicks and typing from the layout device page: browsing
// and filters, the empty states, pasting, deleting and seeding a fresh page.
#include "core/layout/document/layout_document.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "layout_kit_screen_steps.h"
#include "support/read_only_folder.h"
#include "support/test_env.h"
#include "ui/layout/kits/paste_json_dialog.h"
#include "ui/layout/shared/layout_page_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Picks the entry of the list with the keyboard, as a user does.
bool pickEntry(QComboBox *combo, const QString &text)
{
    // Focus goes to the list first, as the keys are sent to it, and Home puts the search at the
    // first entry whatever was chosen before.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    // At most count() presses of Down, so a text that is not in the list ends the loop on the last
    // entry and the comparison below answers false. With three entries and the third wanted, Home
    // and two presses reach it.
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    return combo->currentText() == text;
}

// Opens the dialog through the catalog's own button. The result is a window looked up by its
// object name and may be null, so callers check it before they type.
PasteJsonDialog *openPaste(LayoutKitCatalogPage *catalog)
{
    catalog->findChild<QToolButton *>(QStringLiteral("pasteKitButton"))->click();
    return shownWindow<PasteJsonDialog>(QStringLiteral("pasteJsonDialog"));
}

// Replaces the text as a whole: everything is selected first, so the first typed key overwrites
// what the box held.
void typeJson(PasteJsonDialog *dialog, const QString &text)
{
    dialog->textBox()->setFocus();
    dialog->textBox()->selectAll();
    QTest::keyClicks(dialog->textBox(), text);
}

} // namespace

// Drives the catalog through its widgets, one fixture per test or data row. The tests use layout
// ids 1 to 7, and local kits are written into the fixture's own folder, so no test counts on kits
// another one left behind.
class TestLayoutKitCatalogPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so a snackbar raised by one
    // is gone before the next starts.
    void cleanup() { closeAllSnackbars(); }

    // The two widths lie on either side of 1500, where the catalog changes from one column of rows
    // to two.
    void browseAndFilterByVendor_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void browseAndFilterByVendor()
    {
        QFETCH(QSize, window);
        DevicePageFixture f(window);
        auto *page = openKitLayout(f, 1, kitLayoutText());
        QVERIFY(page);
        // Written before the catalog opens, so the kit is part of the load and of the total taken
        // below.
        QVERIFY(writeLocalKit(f, QStringLiteral("mine"), packKitText(QStringLiteral("mine"))));
        LayoutKitCatalogPage *catalog = openCatalog(f, page);
        QVERIFY(catalog);
        // The total is read from the controller, not fixed, so a further shipped kit does not
        // break the test; the check below asks for at least four.
        const qsizetype loaded = catalog->controller().entries().size();
        QVERIFY(loaded >= 4);
        // arg() fills both places of %1 with the same number: with five kits the label must read
        // "5 of 5", meaning that nothing is filtered out.
        QCOMPARE(labelText(catalog, "kitCount"), QStringLiteral("%1 of %1").arg(loaded));
        QVERIFY(catalog->findChild<QWidget *>(QStringLiteral("group_Demo")));
        QVERIFY(catalog->findChild<QWidget *>(QStringLiteral("category_Local")));
        QVERIFY(kitRowOf(catalog, "mine")->findChild<QToolButton *>(QStringLiteral("kitMenu")));
        QVERIFY(catalog->findChild<QToolButton *>(QStringLiteral("clearAllKitsButton"))->isVisible());
        // 1920 must give two columns and 800 one.
        QCOMPARE(catalog->rowColumns(), window.width() >= 1500 ? 2 : 1);
        f.screenshot(QStringLiteral("layout_kit_catalog_groups_%1").arg(window.width()));

        QVERIFY(pickEntry(catalog->findChild<QComboBox *>(QStringLiteral("vendorFilter")), QStringLiteral("Generic")));
        // The list is filtered after the choice, so the checks wait, and ask for the row anew each
        // time instead of holding a pointer to it. The Generic kit stays and demo_panel, of
        // another vendor, goes.
        QTRY_VERIFY(kitRowOf(catalog, "hdmi_matrix_4x4"));
        QTRY_VERIFY(!kitRowOf(catalog, "demo_panel"));
        QVERIFY(labelText(catalog, "kitCount").startsWith(QStringLiteral("1 of ")));
        // The other vendors stay on offer while their rows are hidden.
        QVERIFY(catalog->findChild<QComboBox *>(QStringLiteral("vendorFilter"))->findText(QStringLiteral("Kelzo")) > 0);

        // The vendor filter is still on Generic here, so the search adds to it and leaves no row
        // at all.
        QTest::keyClicks(catalog->findChild<QLineEdit *>(QStringLiteral("kitSearch")), QStringLiteral("zzz"));
        QTRY_COMPARE(labelText(catalog, "emptyText"), QStringLiteral("No kits match these filters."));
        // One click has to undo both filters: demo_panel comes back, which the vendor choice had
        // hidden, and the search field is empty again.
        catalog->findChild<QPushButton *>(QStringLiteral("emptyClearButton"))->click();
        QTRY_VERIFY(kitRowOf(catalog, "demo_panel"));
        QVERIFY(catalog->findChild<QLineEdit *>(QStringLiteral("kitSearch"))->text().isEmpty());
        QCOMPARE(labelText(catalog, "kitCount"), QStringLiteral("%1 of %1").arg(loaded));
    }

    void sourceLocalWithoutLocalKits_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void sourceLocalWithoutLocalKits()
    {
        QFETCH(QSize, window);
        DevicePageFixture f(window);
        auto *page = openKitLayout(f, 2, kitLayoutText());
        LayoutKitCatalogPage *catalog = openCatalog(f, page);
        QVERIFY(catalog);
        // With no local kit there is nothing to clear, so the button is hidden; the browsing test,
        // which has one, finds it visible.
        QVERIFY(!catalog->findChild<QToolButton *>(QStringLiteral("clearAllKitsButton"))->isVisible());
        QVERIFY(pickEntry(catalog->findChild<QComboBox *>(QStringLiteral("sourceFilter")), QStringLiteral("Local")));
        // This text differs from the one for filters that match nothing, and comes with a button
        // for pasting a kit.
        QTRY_COMPARE(labelText(catalog, "emptyText"), QStringLiteral("No local kits on this device."));
        auto *paste = catalog->findChild<QPushButton *>(QStringLiteral("emptyPasteButton"));
        QVERIFY(paste && paste->isVisible());
        f.screenshot(QStringLiteral("layout_kit_catalog_no_local_%1").arg(window.width()));

        // The empty state's button starts the paste flow.
        paste->click();
        PasteJsonDialog *dialog = shownWindow<PasteJsonDialog>(QStringLiteral("pasteJsonDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->textBox()->placeholderText(), QStringLiteral("Paste JSON here"));
        saveScreenshot(dialog, QStringLiteral("layout_kit_paste_dialog_%1").arg(window.width()));
        click(dialog, QStringLiteral("cancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
    }

    // The first row is valid JSON of the wrong kind, the second cannot be parsed. Both must give
    // the same message.
    void pasteKeepsTheDialogOnErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("array") << QStringLiteral("[1, 2]") << QStringLiteral("Kit JSON must be an object.");
        QTest::newRow("not JSON") << QStringLiteral("{oops") << QStringLiteral("Kit JSON must be an object.");
    }
    void pasteKeepsTheDialogOnErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        DevicePageFixture f;
        LayoutKitCatalogPage *catalog = openCatalog(f, openKitLayout(f, 3, kitLayoutText()));
        QVERIFY(catalog);
        PasteJsonDialog *dialog = openPaste(catalog);
        QVERIFY(dialog);
        typeJson(dialog, text);
        dialog->applyButton()->click();
        QTRY_COMPARE(dialog->errorLabel()->text(), error);
        // The dialog stays open after the error, so the user can correct the text; it takes Cancel
        // to close it.
        QVERIFY(dialog->isVisible());
        saveScreenshot(dialog, QStringLiteral("layout_kit_paste_error"));
        click(dialog, QStringLiteral("cancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
        // The folder may never have been created, so a missing folder counts as much as an empty
        // one: either way nothing was saved.
        QVERIFY(!QDir(localKitFolder(f)).exists() || QDir(localKitFolder(f)).isEmpty());
    }

    // The id of a shipped kit cannot be taken by a local one. The paste still succeeds, under a
    // new id that the message names and that the file, the row and the JSON must all share.
    void pasteABuiltInIdSavesUnderADerivedId()
    {
        DevicePageFixture f;
        LayoutKitCatalogPage *catalog = openCatalog(f, openKitLayout(f, 4, kitLayoutText()));
        QVERIFY(catalog);
        PasteJsonDialog *dialog = openPaste(catalog);
        QVERIFY(dialog);
        QString text = packKitText(QStringLiteral("demo_panel"));
        // Puts a folder object with the name "x" ahead of the commands, so that the last check can
        // tell whether saving rewrote that name as well.
        text.replace(QStringLiteral("\"commands\""), QStringLiteral("\"folder\": {\"name\": \"x\"}, \"commands\""));
        typeJson(dialog, text);
        dialog->applyButton()->click();
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(f.message().startsWith(QStringLiteral("Built-in id \"demo_panel\" is reserved; saved as \"")));
        // Cut at the quotes, the message has "Built-in id " as section 0, demo_panel as 1, the
        // words between as 2 and the new id as 3.
        const QString newId = f.message().section(u'"', 3, 3);
        QVERIFY(newId != QStringLiteral("demo_panel"));
        QTRY_VERIFY(kitRowOf(catalog, newId));
        // The file is named after the new id, not after the one in the pasted text.
        QFile saved(localKitFolder(f) + u'/' + newId + QStringLiteral(".json"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        Json object = parseJson(saved.readAll());
        QCOMPARE(QString::fromStdString(object["id"].get<std::string>()), newId);
        QCOMPARE(QString::fromStdString(object["folder"]["name"].get<std::string>()), newId);
    }

    // Answers the replace question with the choice that keeps the old kit, and checks that the
    // file, the catalog and the messages are left as they were.
    void pasteOverALocalKitAndKeepIt()
    {
        DevicePageFixture f;
        auto *page = openKitLayout(f, 5, kitLayoutText());
        QVERIFY(writeLocalKit(f, QStringLiteral("mine"), packKitText(QStringLiteral("mine"))));
        LayoutKitCatalogPage *catalog = openCatalog(f, page);
        QVERIFY(catalog);
        QFile file(localKitFolder(f) + QStringLiteral("/mine.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are kept for comparison after the answer. The file is closed here because the
        // same object opens it again later, to read from the start.
        const QByteArray before = file.readAll();
        file.close();
        PasteJsonDialog *dialog = openPaste(catalog);
        QVERIFY(dialog);
        QString text = packKitText(QStringLiteral("mine"));
        // The new title shows in the question, which quotes the pasted kit's title and not the one
        // of the saved kit.
        text.replace(QStringLiteral("Pack kit"), QStringLiteral("Other title"));
        typeJson(dialog, text);
        dialog->applyButton()->click();
        QDialog *question = shownWindow(QStringLiteral("replaceLocalKitDialog"));
        QVERIFY(question);
        QCOMPARE(labelText(question, "messageText"),
                 QStringLiteral("\"Other title\" (mine) is already saved on this device.\n\nReplace the existing local "
                                "kit with the pasted JSON?"));
        // Set up once the question is on screen, so it counts changes from the answer onwards; a
        // catalog loaded again after this choice would make the count 1.
        QSignalSpy reloads(&catalog->controller(), &LayoutKitCatalogController::changed);
        click(question, QStringLiteral("button0"));
        QTRY_VERIFY(!question->isVisible());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(f.message().isEmpty());
    }

    // Both rows take the same steps up to the confirmation; the second makes the delete fail.
    void deleteALocalKit_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("deleted") << false;
        QTest::newRow("read-only folder") << true;
    }
    void deleteALocalKit()
    {
        QFETCH(bool, readOnly);
        DevicePageFixture f;
        auto *page = openKitLayout(f, 6, kitLayoutText());
        QVERIFY(writeLocalKit(f, QStringLiteral("mine"), packKitText(QStringLiteral("mine"))));
        LayoutKitCatalogPage *catalog = openCatalog(f, page);
        QVERIFY(catalog && kitRowOf(catalog, "mine"));
        // Locked last, since the kit must first be written and loaded. As it is declared after the
        // fixture, it is also destroyed before it.
        std::optional<ReadOnlyFolder> locked;
        if (readOnly) {
            locked.emplace(localKitFolder(f));
            QVERIFY(locked->ok());
        }
        auto *menuButton = kitRowOf(catalog, "mine")->findChild<QToolButton *>(QStringLiteral("kitMenu"));
        QMenu *menu = menuButton->menu();
        // The entry is triggered straight from the menu object without opening the menu. Its text
        // is checked first, so another entry put in front of it fails here and does not run.
        QAction *remove = menu->actions().first();
        QCOMPARE(remove->text(), QStringLiteral("Delete"));
        remove->trigger();
        QDialog *question = shownWindow(QStringLiteral("deleteLocalKitDialog"));
        QVERIFY(question);
        QCOMPARE(labelText(question, "messageText"), QStringLiteral("Remove \"Pack kit\" (mine) from this device?"));
        // button1 confirms the delete.
        click(question, QStringLiteral("button1"));
        if (readOnly) {
            QTRY_VERIFY(f.message().startsWith(QStringLiteral("Could not delete local kit: ")));
            // The row is looked at when no load is running, so it shows the outcome of the failed
            // delete and not a list still being built.
            QTRY_VERIFY(!catalog->controller().loading());
            QVERIFY(kitRowOf(catalog, "mine"));
        } else {
            QTRY_COMPARE(f.message(), QStringLiteral("Deleted local kit \"mine\""));
            QTRY_VERIFY(!kitRowOf(catalog, "mine"));
            QVERIFY(!QFile::exists(localKitFolder(f) + QStringLiteral("/mine.json")));
        }
    }

    // The starter of a fresh layout seeds Page 1 from a kit; the layout
    // shows the kit's controls and is stored with them.
    void seedAFreshLayoutFromAKit()
    {
        DevicePageFixture f;
        auto *page = f.open<LayoutDevicePage>(layoutRecord(7, QStringLiteral("Fresh"), QString()), kLayoutRoute);
        QVERIFY(page);
        auto *chooser = shownWindow<PageTemplateChooser>();
        QVERIFY(chooser);
        // The chooser offers several ways to start the page; this one leads to the catalog in seed
        // mode.
        QPushButton *kit = chooser->choiceButton(PageTemplateChoice::kit);
        QVERIFY(kit->isEnabled());
        kit->click();
        LayoutKitCatalogPage *catalog = nullptr;
        // The condition is tried again until it holds, and each try assigns catalog, so the
        // pointer is set when the wait ends. Loading must be over too, or the row below might not
        // exist yet.
        QTRY_VERIFY((catalog = topPage<LayoutKitCatalogPage>(f.navigator())) && !catalog->controller().loading());
        QVERIFY(catalog->controller().seedMode());
        // Return on the focused row takes the kit, so this test covers the keyboard where the
        // others click.
        kitRowOf(catalog, "demo_panel")->setFocus();
        QTest::keyClick(kitRowOf(catalog, "demo_panel"), Qt::Key_Return);
        QTRY_VERIFY(!topPage<LayoutKitCatalogPage>(f.navigator()));
        QTRY_VERIFY(!page->document()->layout().pages.first()->components.isEmpty());
        // Apart from its controls, the layout records that they came from this kit.
        QVERIFY(LayoutKitProvenance::membershipFor(page->document()->layout(), QStringLiteral("demo_panel")));
        // No save button is pressed here: the seeded layout reaches the store by itself. isSet()
        // is asked first, since get() needs a value.
        QTRY_VERIFY(f.stored(7).layoutData.isSet()
                    && f.stored(7).layoutData.get().contains(QStringLiteral("layoutKitMemberships")));
        // The fixture goes away at the end of the test, so the saves still under way are waited
        // for.
        QTRY_VERIFY(!f.context().layouts().hasPendingSaves());
        f.screenshot(QStringLiteral("layout_kit_seeded_page"));
    }
};

// Makes a main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLayoutKitCatalogPage)
#include "tst_layout_kit_catalog_page.moc"
