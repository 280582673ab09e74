// Putting commands on a layout page from the Commands tab: the control type
// chooser, the insert dialog's preview, checks and shown blocks, and a folder
// of ten commands placed as a grid of four columns on the chosen page in one
// edit, with pictures of both dialogs at both window sizes.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/layout_variable.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/commands/command_folder_actions.h"
#include "ui/layout/commands/command_library_page.h"
#include "ui/layout/commands/command_section.h"
#include "ui/layout/commands/insert_commands_customize_dialog.h"
#include "ui/layout/commands/insert_commands_on_layout_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

// Each test builds a new fixture, so one id serves them all: the record is stored under it, and
// the document and the stored item are fetched by it again.
constexpr qint64 kInsertDeviceId = 44;
using CellType = InsertCommandCellType;

// Builds `count` commands whose ids count from 0 while names and payloads count from 1: i = 9
// gives id "g9", "Input 10" and "IN 10". The chooser test looks up "g0" and "g9", so the numbering
// has to stay as it is.
QList<LayoutCommand> insertCommands(int count)
{
    QList<LayoutCommand> commands;
    for (int i = 0; i < count; ++i) {
        LayoutCommand command = LayoutCommand::custom(QStringLiteral("g%1").arg(i), QStringLiteral("Input %1").arg(i + 1),
                                                      Protocol::tcp, QStringLiteral("IN %1").arg(i + 1),
                                                      PayloadFormat::string, QStringLiteral("10.0.0.7"), 23);
        // Must equal the folder id that insertLayout declares. With another id the ten commands
        // would point to a folder the layout does not have, and the folder's insert would not
        // offer them.
        command.folderId = QStringLiteral("grid");
        commands << command;
    }
    return commands;
}

// Gives the starting layout as JSON text, the form in which a device record stores it: two empty
// pages, one folder with ten commands, and two variables for the dropdown binding list. Both pages
// start without components, so whatever a test finds there was put there by the insert.
QString insertLayout()
{
    LayoutModel layout = LayoutModel::empty();
    layout.pages = {std::make_shared<OperationPage>("p1", "Main"), std::make_shared<OperationPage>("p2", "Stage")};
    layout.commandFolders = {{"grid", "Inputs"}};
    layout.commands = insertCommands(10);
    // Stored as "zone" before "Amp level", the reverse of what shownBlocks expects in the binding
    // list. A list that merely kept the stored order would therefore fail there.
    layout.variables = {std::make_shared<LayoutVariable>("v2", "zone", VariableType::string),
                        std::make_shared<LayoutVariable>("v1", "Amp level", VariableType::number)};
    // Orders only the folder itself. The commands have no entries of their own, so they are
    // expected in the order of the command list.
    layout.commandOrder = {"f:grid"};
    return toJsonText(layout.toJson());
}

} // namespace

// Registers the list type with Qt's metatype system, through which QtTest keeps the "types" column
// of shownBlocks_data and QFETCH reads it back. The macro specialises a Qt template, so it stands
// at global scope and spells out the full type name.
Q_DECLARE_METATYPE(QList<kelzo::layout::InsertCommandCellType>)

class TestCommandsTabInsert : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;
    // Parent of the pages and dialogs the tests create. Destroying it also deletes a dialog that
    // is still open because a check failed before its close().
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<LayoutDocument> m_document;

    // Common start for the tests that drive a dialog or page over an already open document: stores
    // the device, opens its document and shows an empty parent window of the given size.
    // folderAsFourColumnGridOnChosenPage does without it, since there the page has to open the
    // document by itself.
    void openDocument(const QString &layoutText, QSize size)
    {
        m_fixture = std::make_unique<DevicePageFixture>(size);
        DeviceItem record = test::layoutRecord(kInsertDeviceId, "Insert", layoutText);
        // The document is opened by device id alone, so the record has to be stored completely
        // before the open below.
        QVERIFY(waitTask(m_fixture->devices().insertDevice(record)));
        m_document = m_fixture->context().layoutDocuments().open(kInsertDeviceId);
        QVERIFY(m_document);
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Opens the insert dialog directly, without the chooser before it. `types` holds one entry for
    // each command, so callers keep its length equal to `count`: ten types go with the default of
    // ten, shownBlocks passes three and 3. The dialog edits m_document, which is why the tests can
    // watch that document for changes.
    InsertCommandsOnLayoutDialog *openInsert(QList<CellType> types, int count = 10)
    {
        auto *dialog = new InsertCommandsOnLayoutDialog(insertCommands(count), std::move(types), m_document, m_window.get());
        // The dialog deletes itself after close(), so a test must make its last use of the
        // returned pointer before closing it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // show() returns at once, where exec() would block in its own event loop and leave the
        // test unable to fill in fields.
        dialog->show();
        return dialog;
    }

private slots:
    // QtTest runs this after each test function and each data row, also after a failed one. The
    // order matters: the window goes before the fixture because its child pages were built with
    // the fixture's context. Resetting m_document only gives up this test's share of the document.
    void cleanup()
    {
        m_document.reset();
        m_window.reset();
        m_fixture.reset();
    }

    // Follows the whole path from the folder's menu choice through the type chooser and the insert
    // dialog to the stored components. The other tests enter at one of the dialogs or stop at the
    // first.
    void folderAsFourColumnGridOnChosenPage()
    {
        m_fixture = std::make_unique<DevicePageFixture>();
        DeviceItem record = test::layoutRecord(kInsertDeviceId, "Insert", insertLayout());
        QVERIFY(waitTask(m_fixture->devices().insertDevice(record)));
        auto device = std::make_shared<Device>(m_fixture->context());
        // The item is read back from storage instead of reusing `record`, so the device holds what
        // was really stored.
        device->item = m_fixture->stored(kInsertDeviceId);
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        auto *column = new QVBoxLayout(m_window.get());
        // No document is handed over, so the page opens one for the device. The checks below
        // therefore go through page->document() and not through m_document, which stays null in
        // this test.
        auto *page = new CommandLibraryPage(m_fixture->context(), device, nullptr, m_window.get());
        column->addWidget(page);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The spy must be attached after loading has ended, or a change signalled by the loading
        // itself could be counted as part of the insert.
        QTRY_VERIFY(!page->isLoading());
        QSignalSpy changes(page->document().get(), &LayoutDocument::changed);

        // Hands over the menu's value directly, so the test does not depend on opening the
        // folder's menu and finding the entry in it.
        page->folderActions()->onFolderChoice("grid", "insertLayout");
        auto *customize = test::shownWindow<InsertCommandsCustomizeDialog>();
        QVERIFY(customize);
        // Continues without touching a choice, so all ten commands keep the type the chooser
        // proposes. The single button group checked at the end shows that this type is the button.
        test::click(customize, "continueButton");
        auto *insert = test::shownWindow<InsertCommandsOnLayoutDialog>();
        QVERIFY(insert);
        auto *pages = insert->findChild<QComboBox *>("targetPageChoice");
        QCOMPARE(pages->itemText(1), QString("2. Stage"));
        pages->setCurrentIndex(1);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex.
        // The test sends it by hand so that code listening to that signal learns of the new page.
        Q_EMIT pages->activated(1);
        test::retype(insert->findChild<QLineEdit *>("axisCountField"), "4");
        // Ten commands in rows of four need three rows, which makes 12 cells and leaves 12 - 10 =
        // 2 empty at the end.
        QCOMPARE(insert->findChild<QLabel *>("gridPreview")->text(),
                 QString("Grid: 3 × 4 (10 commands) (2 empty slots at end)"));
        test::click(insert, "insertButton");
        // One signal for ten controls: the insert has to reach the document as a single edit, not
        // as ten.
        QTRY_COMPARE(changes.size(), 1);
        const PagePtr stage = page->document()->layout().getPageById("p2");
        QCOMPARE(stage->components.size(), 10);
        QVERIFY(page->document()->layout().getPageById("p1")->components.isEmpty());
        // The grid fills row by row. For k = 7 the column is 7 % 4 = 3 and the row 7 / 4 = 1, so x
        // = 330 and y = 60. The steps of 110 and 60 are the control's 100 × 50 plus a gap of 10
        // both ways.
        for (int k = 0; k < 10; ++k) {
            const ComponentPtr &control = stage->components.at(k);
            QCOMPARE(control->x, (k % 4) * 110.0);
            QCOMPARE(control->y, (k / 4) * 60.0);
            QCOMPARE(control->width, 100.0);
            QCOMPARE(control->height, 50.0);
        }
        // Ten buttons share one group; the note expected in shownBlocks tells the user the same.
        QCOMPARE(page->document()->layout().buttonGroups.size(), 1);
        QTRY_VERIFY(test::shownMessages(page).contains("Added 10 controls to \"Stage\""));
    }

    void cancelledChooserStopsBeforeTheInsert()
    {
        openDocument(insertLayout(), QSize(800, 600));
        // The page gets m_document here, so an edit made through the page would show up in the spy
        // below.
        auto *page = new CommandLibraryPage(m_fixture->context(), [this] {
            auto device = std::make_shared<Device>(m_fixture->context());
            device->item = m_fixture->stored(kInsertDeviceId);
            return device;
        }(), m_document, m_window.get());
        // The page is in no layout here, so it has to be given the window's size by hand.
        page->resize(m_window->size());
        page->show();
        QTRY_VERIFY(!page->isLoading());
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        page->folderActions()->onFolderChoice("grid", "insertLayout");
        auto *customize = test::shownWindow<InsertCommandsCustomizeDialog>();
        QVERIFY(customize);
        test::click(customize, "cancelButton");
        QTRY_VERIFY(!customize->isVisible());
        // Cancelling must leave no trace: no change signal, and no component on the page that
        // comes first.
        QCOMPARE(changes.size(), 0);
        QVERIFY(m_document->layout().getPageById("p1")->components.isEmpty());
    }

    // The size is used twice: for the parent window, and as the height the dialog may not exceed.
    void chooserSetsAllAtOnce_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    // Checks that a chip sets the type in all rows, and that a single row can still be changed
    // afterwards without the chip's choice overriding it.
    void chooserSetsAllAtOnce()
    {
        QFETCH(QSize, size);
        openDocument(insertLayout(), size);
        auto *dialog = new InsertCommandsCustomizeDialog(
            InsertCommandsCustomizeDialog::rowsFromCommands(insertCommands(10)), m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QCOMPARE(dialog->findChild<QLabel *>("customizeCount")->text(), QString("10 commands"));
        const QList<QPushButton *> chips = dialog->findChildren<QPushButton *>("setAllChip");
        QCOMPARE(chips.size(), 4);
        // findChildren returns the chips in the order of the widget tree, so the index depends on
        // how the dialog lays them out. The loop below confirms that the third one stands for
        // Dropdown.
        chips.at(2)->click();
        for (QComboBox *choice : dialog->findChildren<QComboBox *>("cellTypeChoice"))
            QCOMPARE(choice->currentText(), QString("Dropdown"));
        // types() is keyed by command id. Looking at the last command shows that the chip reached
        // the data behind the rows and not just the boxes.
        QCOMPARE(dialog->types().value("g9"), CellType::dropdown);
        QComboBox *first = dialog->findChildren<QComboBox *>("cellTypeChoice").first();
        first->setCurrentIndex(1);
        Q_EMIT first->activated(1);
        QCOMPARE(dialog->types().value("g0"), CellType::toggle);
        QVERIFY(dialog->height() <= size.height());
        test::saveScreenshot(dialog, QStringLiteral("commands_tab_insert_customize_") + QTest::currentDataTag());
        dialog->close();
    }

    // Three blocks depend on the mix of types: grouping shows when all cells are buttons, the
    // dropdown block as soon as one cell is a dropdown of either kind, and the label template only
    // with a labelled dropdown.
    void shownBlocks_data()
    {
        QTest::addColumn<QList<CellType>>("types");
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<bool>("dropdowns");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("note");
        const QList<CellType> buttons(3, CellType::button);
        QTest::newRow("all buttons") << buttons << true << false << false << "3× Button"
                                     << "All buttons: one Button group (same as the layout palette grid). Mixed types use "
                                        "independent controls per cell.";
        // One toggle among buttons is enough to lose the grouping switch, while the dropdown
        // options still stay hidden.
        QTest::newRow("one toggle") << QList<CellType>{CellType::button, CellType::toggle, CellType::button} << false
                                    << false << false << "2× Button, 1× Toggle"
                                    << "Mixed or non-button types: each control is placed in grid order. Dropdown cells "
                                       "share the options below; each uses its command as override.";
        // The types are given in the reverse of the expected summary, which shows that the summary
        // follows a fixed order of types and not the order of the cells.
        QTest::newRow("dropdown with label") << QList<CellType>{CellType::dropdownWithLabel, CellType::dropdown,
                                                                CellType::button}
                                             << false << true << true << "1× Button, 1× Dropdown, 1× Dropdown + label"
                                             << "Mixed or non-button types: each control is placed in grid order. "
                                                "Dropdown cells share the options below; each uses its command as "
                                                "override.";
    }
    void shownBlocks()
    {
        QFETCH(QList<CellType>, types);
        QFETCH(bool, grouping);
        QFETCH(bool, dropdowns);
        QFETCH(bool, labels);
        QFETCH(QString, summary);
        QFETCH(QString, note);
        openDocument(insertLayout(), QSize(800, 600));
        InsertCommandsOnLayoutDialog *dialog = openInsert(types, 3);
        QCOMPARE(dialog->findChild<QLabel *>("insertCommandCount")->text(), QString("3 commands (library order)"));
        // isVisible() is true only if the ancestors are visible too, so these checks work because
        // openInsert has already shown the dialog.
        QCOMPARE(dialog->findChild<QWidget *>("groupButtonsSwitch")->isVisible(), grouping);
        QCOMPARE(dialog->findChild<QWidget *>("dropdownBlock")->isVisible(), dropdowns);
        QCOMPARE(dialog->findChild<QWidget *>("labelTemplateField")->isVisible(), labels);
        QCOMPARE(dialog->findChild<QLabel *>("typeSummary")->text(), summary);
        QCOMPARE(dialog->findChild<QLabel *>("typesNote")->text(), note);
        if (dropdowns) {
            auto *variables = dialog->findChild<QComboBox *>("variableBindingChoice");
            // Two variables but three entries: one entry stands before them at index 0, so the
            // variables begin at index 1. Each is shown with its type in brackets.
            QCOMPARE(variables->count(), 3);
            QCOMPARE(variables->itemText(1), QString("Amp level (number)"));
            QCOMPARE(variables->itemText(2), QString("zone (string)"));
        }
        dialog->close();
    }

    // One bad value for each kind of limit: a count below 1, text where a positive number is due,
    // and a negative spacing. Zero is refused as a count but accepted as a spacing.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("count zero") << "axisCountField" << "0" << "Enter an integer ≥ 1";
        QTest::newRow("width not a number") << "cellWidthField" << "wide" << "> 0";
        QTest::newRow("negative spacing") << "verticalSpacingField" << "-2" << "≥ 0";
    }
    // Each row spoils one field and presses Insert. The message must appear at that field, the
    // dialog must stay open and the document must stay unchanged.
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        openDocument(insertLayout(), QSize(800, 600));
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        InsertCommandsOnLayoutDialog *dialog = openInsert(QList<CellType>(10, CellType::button));
        // Zero spacing passes; only the bad field is told.
        test::retype(dialog->findChild<QLineEdit *>("horizontalSpacingField"), "0");
        test::retype(dialog->findChild<QLineEdit *>(field), text);
        test::click(dialog, "insertButton");
        // Error labels are named after their field, as in "cellWidthFieldError". The count field
        // is the exception, since its label is "axisCountError" without "Field".
        auto *label = dialog->findChild<QLabel *>(field == "axisCountField" ? QString("axisCountError") : field + "Error");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), error);
        QVERIFY(!dialog->findChild<QLabel *>("horizontalSpacingFieldError")->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(changes.size(), 0);
        dialog->close();
    }

    // Sizes as a German user writes them: a decimal comma is that size, and
    // "1.000" is taken as a thousand once the first Insert has said so.
    void germanSizes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("asksFirst");
        // In German the comma can only be the decimal mark, so 90.5 is stored on the first Insert.
        QTest::newRow("decimal comma") << "90,5" << 90.5 << false;
        // Can be read two ways: as 1000 with a German thousands point, or as 1 with a decimal
        // point. The dialog therefore asks for a second Insert.
        QTest::newRow("a thousand's point") << "1.000" << 1000.0 << true;
    }
    void germanSizes()
    {
        QFETCH(QString, width);
        QFETCH(double, stored);
        QFETCH(bool, asksFirst);
        // A default-constructed QLocale is the current default, so this keeps the value to go back
        // to.
        const QLocale before;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // A failed check returns from the function early. The guard still restores the locale
        // then, so later tests do not read numbers the German way.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        openDocument(insertLayout(), QSize(800, 600));
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        InsertCommandsOnLayoutDialog *dialog = openInsert(QList<CellType>(10, CellType::button));
        test::retype(dialog->findChild<QLineEdit *>("cellWidthField"), width);
        test::click(dialog, "insertButton");
        // The first Insert only explains both readings and changes nothing. Pressing it again with
        // the text untouched accepts the reading as 1000.
        if (asksFirst) {
            auto *label = dialog->findChild<QLabel *>("cellWidthFieldError");
            QVERIFY(dialog->isVisible() && label->isVisible());
            QCOMPARE(label->text(), QStringLiteral("Insert again takes this as 1000. If you meant 1, write 1."));
            QCOMPARE(changes.size(), 0);
            test::saveScreenshot(dialog, QStringLiteral("insert_commands_two_ways_de_DE"));
            test::click(dialog, "insertButton");
        }
        QTRY_COMPARE(changes.size(), 1);
        // No page was chosen in the dialog, so the controls are expected on the first page.
        QCOMPARE(m_document->layout().pages.first()->components.first()->width, stored);
    }

    // A bar between blanks yields no usable option, since blank parts do not count. The second row
    // shows that the initial value is compared with regard to case: "b" does not match "B".
    void dropdownMessages_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("message");
        QTest::newRow("no option") << " | " << "" << "Enter at least one dropdown option (pipe-separated).";
        QTest::newRow("initial other case") << "A|B" << "b" << "Initial value \"b\" is not one of the options.";
    }
    void dropdownMessages()
    {
        QFETCH(QString, options);
        QFETCH(QString, initial);
        QFETCH(QString, message);
        openDocument(insertLayout(), QSize(800, 600));
        QSignalSpy changes(m_document.get(), &LayoutDocument::changed);
        InsertCommandsOnLayoutDialog *dialog = openInsert(QList<CellType>(4, CellType::dropdown), 4);
        test::retype(dialog->findChild<QLineEdit *>("optionsField"), options);
        test::retype(dialog->findChild<QLineEdit *>("initialValueField"), initial);
        test::click(dialog, "insertButton");
        // Errors about the dropdown options appear in the dialog's common message label, not in a
        // label beside the field as in fieldChecks.
        auto *shown = dialog->findChild<QLabel *>("insertMessage");
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), message);
        QVERIFY(dialog->isVisible());
        QCOMPARE(changes.size(), 0);
        // The input stays for another try.
        QCOMPARE(dialog->findChild<QLineEdit *>("optionsField")->text(), options);
        dialog->close();
    }

    void dialogPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    // Uses one cell of each of the four types, so the picture shows the dialog with its dropdown
    // and label fields.
    void dialogPictures()
    {
        QFETCH(QSize, size);
        openDocument(insertLayout(), size);
        InsertCommandsOnLayoutDialog *dialog =
            openInsert({CellType::dropdownWithLabel, CellType::dropdown, CellType::button, CellType::toggle}, 4);
        QVERIFY(dialog->findChild<QWidget *>("dropdownBlock")->isVisible());
        // Fits the window; the content scrolls.
        QVERIFY(dialog->height() <= size.height());
        auto *scroll = dialog->findChild<QScrollArea *>("insertDialogScroll");
        QVERIFY(scroll);
        // In the small window the lower fields lie outside the visible part, so they are scrolled
        // into view before the picture is taken.
        scroll->ensureWidgetVisible(dialog->findChild<QWidget *>("initialValueField"));
        test::saveScreenshot(dialog, QStringLiteral("commands_tab_insert_dialog_") + QTest::currentDataTag());
        dialog->close();
    }
};

// Creates the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCommandsTabInsert)
#include "tst_commands_tab_insert.moc"
