// The dropdown group dialogs and the row and grid chooser: what Create
// returns on the defaults, the option and display-label rules, the count
// rules, the list variables offered, the chooser waiting for the dropdown
// dialog above it, the whole tap flow, and the dialogs at both window sizes.
#include "support/test_env.h"
#include "support/ui/group_dialog_host.h"
#include "support/ui/text_fit.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/button_row_dialog.h"
#include "ui/layout/editor/dialogs/dropdown_group_dialog.h"
#include "ui/layout/editor/dialogs/dropdown_with_label_group_dialog.h"
#include "ui/layout/editor/dialogs/row_grid_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// The optionRules table has a column of this type. The declaration has to stand at global scope,
// outside any namespace, and ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// One variable of each of three types, of which only v2 is a list. The tests rely on that mix: a
// choice limited to lists must skip v1 and v3 and show "Sources" right after its empty first
// entry. Each call builds new objects, so no test sees changes made by another.
LayoutVariables dropdownDialogVariables()
{
    return {std::make_shared<LayoutVariable>(QStringLiteral("v1"), QStringLiteral("Level"), VariableType::number),
            std::make_shared<LayoutVariable>(QStringLiteral("v2"), QStringLiteral("Sources"), VariableType::list),
            std::make_shared<LayoutVariable>(QStringLiteral("v3"), QStringLiteral("Name"), VariableType::string)};
}

// A single command, which puts r1 at index 1 of the command choice. Index 0 is the entry for no
// command, which is there even with an empty list, as onlyListVariables checks.
QList<LayoutCommand> dropdownDialogCommands()
{
    LayoutCommand route;
    route.id = QStringLiteral("r1");
    route.name = QStringLiteral("Route output");
    return {route};
}

} // namespace

// Each slot whose name ends in _data fills the table for the slot named without that ending, which
// then runs once per row. Every test builds its own dialogs, so the order of the tests doesn't
// matter. Dialogs on the stack must not get WA_DeleteOnClose, as they would be deleted twice; only
// the ones made with new set it.
class TestRowGridDialogsDropdowns : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so every dialog is built under the theme. The height and
    // text-fit checks in screens would otherwise measure other fonts and margins than the
    // application's.
    void initTestCase() { applyTheme(*qApp); }

    void rowDefaults()
    {
        // The arguments are the commands, whether it is a grid, and the variables. With both lists
        // empty, the result can hold neither a command nor a variable.
        DropdownGroupDialog dialog({}, false, {});
        // The qualified name runs QDialog's own show, which returns at once. The test can then
        // click the buttons itself instead of being held in a modal loop.
        dialog.QDialog::show();
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("Create Dropdown Row"));
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        // Here result() is an optional record and not QDialog's integer code. It is checked first
        // because dereferencing an empty optional is undefined.
        QVERIFY(dialog.result());
        const DropdownGroupDialogResult r = *dialog.result();
        QCOMPARE(r.count, 8);
        // A row is a grid of one line: the count of 8 becomes 1 row by 8 columns.
        QCOMPARE(r.rows, 1);
        QCOMPARE(r.columns, 8);
        QCOMPARE(r.cellWidth, 120.0);
        QCOMPARE(r.cellHeight, 40.0);
        QCOMPARE(r.horizontalSpacing, 8.0);
        QCOMPARE(r.verticalSpacing, 8.0);
        QCOMPARE(r.options, QStringList({"Input 1", "Input 2", "Input 3", "Input 4"}));
        QVERIFY(!r.optionsDisplayLabels && !r.command && !r.variable);
    }

    void labelledGrid()
    {
        // The same flow with the grid flag set and both fixtures passed, so that choices can be
        // made in both lists.
        DropdownWithLabelGroupDialog dialog(dropdownDialogCommands(), true, dropdownDialogVariables());
        dialog.QDialog::show();
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("Create Dropdown Button Grid"));
        QVERIFY(dialog.startAtOneBox()->isChecked());
        // "x" is no number, so the rows keep their default of 4. The count of 16 checked below is
        // those 4 rows times 4 columns.
        dialog.rowsField().edit->setText(QStringLiteral("x"));
        // An unreadable width doesn't block Create. The cell takes this dialog's default width of
        // 100, which differs from the 120 of the dialog without labels.
        dialog.widthField().edit->setText(QStringLiteral("wide"));
        // Index 0 stands for no choice in both lists, so index 1 picks the first real entry.
        dialog.commandChoice()->setCurrentIndex(1);
        dialog.variableChoice()->setCurrentIndex(1);
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        QVERIFY(dialog.result());
        const DropdownWithLabelGroupDialogResult r = *dialog.result();
        QCOMPARE(r.count, 16);
        QCOMPARE(r.rows, 4);
        QCOMPARE(r.labelTemplate, QStringLiteral("R{{rowIndex}} C{{colIndex}}"));
        QCOMPARE(r.cellWidth, 100.0);
        QCOMPARE(r.cellHeight, 50.0);
        QVERIFY(r.labelIndexStartAtOne);
        QCOMPARE(r.command->id, QStringLiteral("r1"));
        // Index 1 gives v2 and not v1, because the number variable that comes first in the fixture
        // isn't offered.
        QCOMPARE(r.variable->id, QStringLiteral("v2"));
    }

    void onlyListVariables()
    {
        DropdownGroupDialog dialog({}, true, dropdownDialogVariables());
        // Three variables go in and two entries come out: the one for no variable and "Sources".
        QCOMPARE(dialog.variableChoice()->count(), 2);
        QCOMPARE(dialog.variableChoice()->itemText(1), QStringLiteral("Sources"));
        // Without variables, the entry for no variable is still there, so the choice is never an
        // empty box.
        DropdownGroupDialog none({}, true, {});
        QCOMPARE(none.variableChoice()->count(), 1);
        QCOMPARE(dialog.commandChoice()->count(), 1);
    }

    void optionRules_data()
    {
        // The column names and types have to match the QFETCH lines in optionRules exactly, since
        // Qt Test looks the values up by name and checks the type.
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QStringList>("expectedOptions");
        QTest::addColumn<std::optional<QStringList>>("expectedLabels");
        // Split at the bars, the text gives "A ", " ", "B" and an empty piece. Trimming and
        // dropping the blank pieces leaves A and B.
        QTest::newRow("blank entry and trailing bar") << "A | |B|" << "" << QStringList{"A", "B"}
                                                      << std::optional<QStringList>();
        // An empty expected list marks the case that Create must refuse; optionRules branches on
        // it.
        QTest::newRow("only bars and blanks") << " | |  " << "" << QStringList() << std::optional<QStringList>();
        // Labels belong to options by position, so a blank one in the middle stays as an empty
        // string. If it were dropped, "Three" would move from option 3 to option 2.
        QTest::newRow("labels keep an empty middle") << "1|2|3" << "One| |Three" << QStringList{"1", "2", "3"}
                                                     << std::optional<QStringList>({"One", "", "Three"});
        // Labels made of blanks alone give no list at all, not a list with one empty label.
        QTest::newRow("blank labels give none") << "1" << "   " << QStringList{"1"} << std::optional<QStringList>();
    }

    void optionRules()
    {
        QFETCH(QString, options);
        QFETCH(QString, labels);
        QFETCH(QStringList, expectedOptions);
        QFETCH(std::optional<QStringList>, expectedLabels);
        DropdownGroupDialog dialog({}, false, {});
        dialog.QDialog::show();
        dialog.optionsField().edit->setText(options);
        dialog.displayLabelsField().edit->setText(labels);
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        // On refusal the dialog stays open with the message at the options field. The early return
        // keeps the checks below from dereferencing a result that doesn't exist.
        if (expectedOptions.isEmpty()) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.optionsField().errorText(), QStringLiteral("Enter at least one option"));
            return;
        }
        QVERIFY(dialog.result());
        QCOMPARE(dialog.result()->options, expectedOptions);
        QCOMPARE(dialog.result()->optionsDisplayLabels, expectedLabels);
    }

    // For a row, "first" is the count and "second" is unused; for a grid they are the rows and the
    // columns. An empty message means that Create succeeds. The count of 0 in the refused rows is
    // only a filler, as countRules compares the count just when there is a result.
    void countRules_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        // The column is qint64, so every row wraps its number in qint64(); a plain int would have
        // the wrong type for the table.
        QTest::addColumn<qint64>("count");
        QTest::newRow("count 0") << false << "0" << "" << "Enter a positive number" << qint64(0);
        QTest::newRow("count -2") << false << "-2" << "" << "Enter a positive number" << qint64(0);
        QTest::newRow("count word") << false << "many" << "" << "Enter a positive number" << qint64(0);
        // One above the limit of 2000, so a check that is off by one would show here.
        QTest::newRow("count 2001") << false << "2001" << "" << "Use at most 2000 cells" << qint64(0);
        QTest::newRow("count 3") << false << "3" << "" << "" << qint64(3);
        // The rows become 6, then a word is typed over them. The 6 stays, and with the 4 default
        // columns the count is 6 x 4 = 24.
        QTest::newRow("rows word keeps the last number") << true << "6" << "" << "" << qint64(24);
        // The grid's message for zero differs from the row's "Enter a positive number", which is
        // why the table holds the text of each case.
        QTest::newRow("rows 0") << true << "0" << "4" << "Use at least 1" << qint64(0);
        // Both numbers are fine alone, but 50 x 41 = 2050 cells is over the limit. The message is
        // expected at the rows field.
        QTest::newRow("grid 50 x 41") << true << "50" << "41" << "Use at most 2000 cells" << qint64(0);
    }

    void countRules()
    {
        QFETCH(bool, grid);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(qint64, count);
        // The dialog with labels is used for both layouts. Its commands and variables are left
        // empty, as they have no part in the count.
        DropdownWithLabelGroupDialog dialog({}, grid, {});
        dialog.QDialog::show();
        if (grid) {
            dialog.rowsField().edit->setText(first);
            // The word is no number: the rows stay at the last one typed.
            dialog.rowsField().edit->setText(second.isEmpty() ? QStringLiteral("lots") : first);
            // With an empty second value the columns aren't touched and keep their default.
            if (!second.isEmpty())
                dialog.columnsField().edit->setText(second);
        } else {
            dialog.countField().edit->setText(first);
        }
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        // A grid is checked at its rows field even when the columns push the product over the
        // limit. For an accepted case the text must be empty.
        const QString shown = grid ? dialog.rowsField().errorText() : dialog.countField().errorText();
        QCOMPARE(shown, message);
        // A message and a result exclude each other: Create gives exactly one of the two.
        QCOMPARE(dialog.result().has_value(), message.isEmpty());
        if (dialog.result())
            QCOMPARE(dialog.result()->count, count);
    }

    void blankTemplate_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("expected");
        // The default template depends on the layout: a grid names row and column, a row has just
        // one index.
        QTest::newRow("grid") << true << "R{{rowIndex}} C{{colIndex}}";
        QTest::newRow("row") << false << "Input {{index}}";
    }

    void blankTemplate()
    {
        QFETCH(bool, grid);
        QFETCH(QString, expected);
        DropdownWithLabelGroupDialog dialog({}, grid, {});
        dialog.QDialog::show();
        // Blanks are used instead of an empty text, so the test also covers that the template is
        // trimmed before it is judged empty.
        dialog.labelTemplateField().edit->setText(QStringLiteral("  "));
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        QCOMPARE(dialog.result()->labelTemplate, expected);
        QVERIFY(dialog.result()->labelIndexStartAtOne);
    }

    void chooserWaitsForDropdownDialog()
    {
        const auto host = test::dialogHost(800, 600);
        // The chooser is made with new because it deletes itself when it closes. Until then the
        // host is its parent and would clean it up if a check below ended the test early.
        auto *chooser = new RowGridDialog({}, true, dropdownDialogVariables(), host.get());
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        // Becomes null once the chooser is deleted, so the later checks never touch a dead
        // pointer.
        const QPointer<RowGridDialog> guard(chooser);
        chooser->QDialog::show();
        QCOMPARE(chooser->titleLabel()->text(), QStringLiteral("Create Grid"));
        // Index 2 is the dropdown kind; chooserButtons covers 0 and 1.
        chooser->kindChoice()->setCurrentIndex(2);
        QCOMPARE(chooser->kindNote()->text(), QStringLiteral("Configure dropdown options and layout below."));
        QTest::mouseClick(chooser->acceptButton(), Qt::LeftButton);
        // The second dialog need not be up when the click returns, so the test polls for it while
        // events are processed.
        QTRY_VERIFY(test::shownDialog<DropdownGroupDialog>());
        // Cancelling the upper dialog must not end the chooser. It has to stay visible, with its
        // button enabled and the dropdown kind still chosen, so that the user can try again.
        test::shownDialog<DropdownGroupDialog>()->reject();
        QTRY_VERIFY(!test::shownDialog<DropdownGroupDialog>());
        QTRY_VERIFY(chooser->acceptButton()->isEnabled());
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->chosenKind(), GroupChildType::dropdown);

        QTest::mouseClick(chooser->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(test::shownDialog<DropdownGroupDialog>());
        // Looked up anew, as the dialog of the first attempt is gone. It starts again from the
        // default options.
        DropdownGroupDialog *second = test::shownDialog<DropdownGroupDialog>();
        QCOMPARE(second->optionsField().text(), QStringLiteral("Input 1|Input 2|Input 3|Input 4"));
        std::optional<RowGridDialogResult> record;
        // The record is copied out in the finished signal because the chooser deletes itself on
        // closing and couldn't be asked afterwards. The connection is made before the click that
        // leads to the signal.
        connect(chooser, &QDialog::finished, this, [&record, guard] {
            if (guard)
                record = guard->result();
        });
        QTest::mouseClick(second->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(record.has_value());
        // The deletion may come later than the closing, so a hidden chooser counts as well as a
        // deleted one.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(record->isGrid);
        QCOMPARE(record->childType, GroupChildType::dropdown);
        // The default grid of 4 x 4, which shows that the dropdown dialog's values arrive in the
        // chooser's own record.
        QCOMPARE(record->count, 16);
    }

    void chooserButtons_data()
    {
        // The enum values travel as int, so neither enum has to be a meta type and a failed
        // comparison prints its numbers.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("controlType");
        QTest::newRow("button") << 0 << int(GroupChildType::button) << int(RowGridCellControlType::button);
        QTest::newRow("cycle button") << 1 << int(GroupChildType::toggleButton)
                                      << int(RowGridCellControlType::toggleButton);
    }

    void chooserButtons()
    {
        QFETCH(int, index);
        QFETCH(int, kind);
        QFETCH(int, controlType);
        RowGridDialog chooser({}, false, {});
        chooser.QDialog::show();
        QCOMPARE(chooser.titleLabel()->text(), QStringLiteral("Create Row"));
        chooser.kindChoice()->setCurrentIndex(index);
        QTest::mouseClick(chooser.acceptButton(), Qt::LeftButton);
        // The result is polled for, so the test holds whether it is set within the click or a turn
        // of the event loop later.
        QTRY_VERIFY(chooser.result().has_value());
        const RowGridDialogResult r = *chooser.result();
        QVERIFY(!r.isGrid);
        QCOMPARE(int(r.childType), kind);
        QCOMPARE(int(r.cellControlType), controlType);
        QCOMPARE(r.cellWidth, 100.0);
        QCOMPARE(r.cellHeight, 50.0);
        // The buttons have a default spacing of 10, while the dropdown dialogs use 8.
        QCOMPARE(r.horizontalSpacing, 10.0);
        QVERIFY(!r.command);
        QVERIFY(r.seedEdgeCommands);
    }

    // The palette's tap flow: chooser, then the button row dialog.
    void flowThroughButtonRow()
    {
        const auto host = test::dialogHost(800, 600);
        // Started but not yet awaited: the flow opens its dialogs while the test operates them,
        // and waitTask collects the outcome at the end. The last argument chooses a row.
        auto flow = runRowOrGridFlow(host.get(), {}, {}, false);
        QTRY_VERIFY(test::shownDialog<RowGridDialog>());
        test::shownDialog<RowGridDialog>()->kindChoice()->setCurrentIndex(1);
        QTest::mouseClick(test::shownDialog<RowGridDialog>()->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(test::shownDialog<ButtonRowDialog>());
        ButtonRowDialog *row = test::shownDialog<ButtonRowDialog>();
        // The title shows that the kind chosen in the first dialog reached the second.
        QCOMPARE(row->titleLabel()->text(), QStringLiteral("Create Toggle Row"));
        row->countField().edit->setText(QStringLiteral("5"));
        QTest::mouseClick(row->acceptButton(), Qt::LeftButton);
        // The task is moved into waitTask, so flow can't be used after this line.
        const std::optional<RowGridDialogResult> record = test::waitTask(std::move(flow));
        QVERIFY(record);
        QCOMPARE(record->count, 5);
        QCOMPARE(record->childType, GroupChildType::toggleButton);
        QCOMPARE(record->labelTemplate, std::optional<QString>(QStringLiteral("Cycle {{index}}")));
    }

    void flowCancelled()
    {
        const auto host = test::dialogHost(800, 600);
        auto flow = runRowOrGridFlow(host.get(), {}, {}, true);
        QTRY_VERIFY(test::shownDialog<RowGridDialog>());
        // Escape in the first dialog must end the whole flow with an empty optional, without a
        // second dialog to answer.
        QTest::keyClick(test::shownDialog<RowGridDialog>(), Qt::Key_Escape);
        QVERIFY(!test::waitTask(std::move(flow)));
    }

    void screens_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("withErrors");
        // Three dialogs, two layouts, two sizes and two error states make 24 combinations. The
        // four with errors in the chooser are skipped, which leaves 20.
        for (const char *which : {"dropdown", "dropdown_button", "chooser"}) {
            for (const bool grid : {true, false}) {
                for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                    for (const bool errors : {false, true}) {
                        // screens leaves its dropdowns pointer null for the chooser, so a row with
                        // errors would write through it.
                        if (errors && QLatin1String(which) == QLatin1String("chooser"))
                            continue;
                        // The first arg call fills %1 and %2 together, and each later one fills
                        // the lowest place left. An example is "dropdown_grid_800x600_errors".
                        const QString name = QStringLiteral("%1_%2_%3x%4%5")
                                                 .arg(QString::fromLatin1(which), grid ? "grid" : "row")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(errors ? "_errors" : "");
                        QTest::newRow(qPrintable(name))
                            << QString::fromLatin1(which) << grid << size.width() << size.height() << errors;
                    }
                }
            }
        }
    }

    void screens()
    {
        QFETCH(QString, which);
        QFETCH(bool, grid);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, withErrors);
        const auto host = test::dialogHost(width, height);
        // The shell pointer serves the steps shared by all three dialogs. The second pointer
        // reaches the option and count fields, which only the two dropdown dialogs have.
        GroupDialogShell *dialog = nullptr;
        DropdownGroupDialogBase *dropdowns = nullptr;
        if (which == QLatin1String("chooser")) {
            dialog = new RowGridDialog({}, grid, {}, host.get());
        } else {
            if (which == QLatin1String("dropdown"))
                dropdowns = new DropdownGroupDialog(dropdownDialogCommands(), grid, dropdownDialogVariables(), host.get());
            else
                dropdowns = new DropdownWithLabelGroupDialog(dropdownDialogCommands(), grid, dropdownDialogVariables(),
                                                            host.get());
            dialog = dropdowns;
        }
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->QDialog::show();
        if (withErrors) {
            // A lone bar yields no option, and the second bad value differs by layout because a
            // row has a count where a grid has rows. Both errors show at once, which makes the
            // dialog as tall as this test can get it.
            dropdowns->optionsField().edit->setText(QStringLiteral("|"));
            if (grid)
                dropdowns->rowsField().edit->setText(QStringLiteral("0"));
            else
                dropdowns->countField().edit->setText(QStringLiteral("none"));
            QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
        }
        // The layout has to come to rest before the size, the text and the screenshot are taken.
        test::settle(dialog);
        // Even with its errors shown, the dialog has to fit the window's height and keep its
        // accept button visible.
        QVERIFY(dialog->height() <= height);
        QVERIFY(dialog->acceptButton()->isVisible());
        KELZO_VERIFY_TEXT_FITS(dialog);
        test::saveScreenshot(dialog, QStringLiteral("row_grid_dialogs_%1_%2_%3x%4%5")
                                         .arg(which, grid ? "grid" : "row")
                                         .arg(width)
                                         .arg(height)
                                         .arg(withErrors ? "_errors" : ""));
        // Closing also deletes the dialog, through the attribute set above.
        dialog->close();
    }
};

// Supplies main with the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRowGridDialogsDropdowns)
#include "tst_row_grid_dialogs_dropdowns.moc"
