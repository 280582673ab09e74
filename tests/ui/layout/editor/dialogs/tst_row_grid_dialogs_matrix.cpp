// "Matrix preset (dropdown buttons)": what Insert returns on the defaults
// and what the preset then builds, the field rules, the option ranges, and
// the dialog at the smallest and the largest window.
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/model/dropdown_components.h"
#include "support/letter_ids.h"
#include "support/test_env.h"
#include "support/ui/group_dialog_host.h"
#include "support/ui/text_fit.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/field_pair_row.h"
#include "ui/layout/editor/dialogs/button_row_dialog.h"
#include "ui/layout/editor/dialogs/matrix_preset_dialog.h"
#include "ui/widgets/selectable_chip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// The tests use the matrix dialog through its fields and buttons and read result() afterwards,
// which is empty unless the dialog was accepted. One test also builds the preset from the result,
// and the locale test compares with ButtonRowDialog. Tables come from the slots ending in _data.
class TestRowGridDialogsMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(*qApp); }

    void insertDefaults()
    {
        MatrixPresetDialog dialog;
        dialog.QDialog::show();
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // The record is compared as a whole, so a changed default in any field fails here. The
        // numbers are rows, columns, cell width and height, and the two gaps.
        QCOMPARE(dialog.result(), std::optional<MatrixPresetDialogResult>(MatrixPresetDialogResult{
                                      8, 8, 90, 52, 6, 6, MatrixOutputOptionStyle::zeroToSeven,
                                      QStringLiteral("Out {{rowIndex}}\u00D7{{colIndex}}")}));

        // The dialog's record goes to the builder unchanged, which checks that both sides agree on
        // its meaning. The ids come from the test's own generator.
        const ComponentPresetResult preset = buildMatrixDropdownGridPreset(*dialog.result(), test::letterIds());
        QCOMPARE(preset.components.size(), 64);
        // Casting to a reference throws if the component is of another type, so a wrong kind can't
        // slip through as a null pointer.
        const auto &first = dynamic_cast<const DropdownWithLabelComponent &>(*preset.components.first());
        const auto &last = dynamic_cast<const DropdownWithLabelComponent &>(*preset.components.last());
        // Row and column count from zero in the labels, so 8 x 8 cells run from 0×0 to 7×7.
        QCOMPARE(first.label, QStringLiteral("Out 0\u00D70"));
        QCOMPARE(last.label, QStringLiteral("Out 7\u00D77"));
        QCOMPARE(first.options, QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
        // Eight cells of 90 and seven gaps of 6 give 720 + 42 = 762. There is no gap after the
        // last cell, and the grid starts at 0.
        QCOMPARE(last.x + last.width, 762.0);
        // The same sum for the height: 8 x 52 + 7 x 6 = 416 + 42 = 458.
        QCOMPARE(last.y + last.height, 458.0);
    }

    void fieldRules_data()
    {
        // The field is given by its object name, and its error label has the same name with
        // "Error" added. An empty message marks a text that is accepted.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // 0 and 33 lie just outside the range on both sides; the accepted 32 further down is its
        // upper end.
        QTest::newRow("rows 0") << "matrixRows" << "0" << "Use 1\u201332";
        QTest::newRow("rows 33") << "matrixRows" << "33" << "Use 1\u201332";
        // A fraction gets its own message and is neither rounded nor reported as out of range.
        QTest::newRow("rows 2.5") << "matrixRows" << "2.5" << "Enter a whole number";
        QTest::newRow("rows blank") << "matrixRows" << "  " << "Required";
        // Blanks around a number are ignored, while the row above shows that blanks alone count as
        // missing.
        QTest::newRow("rows 12 with blanks") << "matrixRows" << " 12 " << "";
        QTest::newRow("columns 32") << "matrixColumns" << "32" << "";
        QTest::newRow("cell width 0") << "matrixCellWidth" << "0" << "Enter a number > 0";
        QTest::newRow("cell height word") << "matrixCellHeight" << "tall" << "Enter a number > 0";
        // A gap may be 0 but not negative, unlike a cell size, which must be above 0. The last row
        // covers the accepted 0.
        QTest::newRow("gap -1") << "matrixHorizontalGap" << "-1" << "Enter 0 or greater";
        QTest::newRow("gap 0") << "matrixVerticalGap" << "0" << "";
    }

    void fieldRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        MatrixPresetDialog dialog;
        dialog.QDialog::show();
        auto *edit = dialog.findChild<QLineEdit *>(field);
        // findChild gives null for an unknown name, so a renamed field fails here instead of
        // crashing in setText.
        QVERIFY(edit);
        edit->setText(text);
        // Nothing is checked while typing.
        QVERIFY(!dialog.findChild<QLabel *>(field + QStringLiteral("Error"))->isVisible());
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        auto *error = dialog.findChild<QLabel *>(field + QStringLiteral("Error"));
        // An accepted text closes the dialog with a result. A refused one leaves it open without a
        // result and with the message at that field.
        if (message.isEmpty()) {
            QVERIFY(!dialog.isVisible());
            QVERIFY(dialog.result());
        } else {
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.result());
            QCOMPARE(error->text(), message);
            QVERIFY(error->isVisible());
        }
    }

    // A size written with the decimal comma of the user's locale is that
    // size; where the locale writes none, the comma is no number: the
    // matrix dialog refuses it, the row dialog takes its default as for any
    // text that is none.
    void decimalCommaInTheUserLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("matrix");
        // For the matrix dialog a width of 0 stands for "refused, no result". The 100 in the last
        // row is the button row dialog's default.
        QTest::addColumn<double>("width");
        QTest::newRow("matrix, German") << "de_DE" << true << 90.5;
        QTest::newRow("matrix, C") << "C" << true << 0.0;
        QTest::newRow("row, German") << "de_DE" << false << 90.5;
        QTest::newRow("row, C") << "C" << false << 100.0;
    }
    void decimalCommaInTheUserLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, matrix);
        QFETCH(double, width);
        // A default-constructed QLocale is the current default, so it has to be taken before
        // setDefault changes it.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // The default locale is global to the process. The guard restores it on every way out,
        // including the return hidden in a failed QCOMPARE; otherwise later tests would run in the
        // wrong locale.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        if (matrix) {
            MatrixPresetDialog dialog;
            dialog.QDialog::show();
            dialog.cellWidthField().edit->setText(QStringLiteral("90,5"));
            QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
            // The three checks go together: with 90.5 there is a result and no error, with 0 there
            // is no result and an error text.
            QCOMPARE(dialog.result().has_value(), width > 0);
            QCOMPARE(dialog.result() ? dialog.result()->cellWidth : 0.0, width);
            QCOMPARE(dialog.cellWidthField().errorText().isEmpty(), width > 0);
            return;
        }
        ButtonRowDialog dialog({}, RowGridCellControlType::button);
        dialog.QDialog::show();
        dialog.cellWidthField().edit->setText(QStringLiteral("90,5"));
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        // The row dialog accepts in both locales, and only the width tells whether the comma was
        // understood.
        QVERIFY(dialog.result());
        QCOMPARE(dialog.result()->cellWidth, width);
    }

    void sizesAndTemplate()
    {
        MatrixPresetDialog dialog;
        dialog.QDialog::show();
        // The blanks stand before one number and after the other, so trimming is covered at both
        // ends. Both values are the largest allowed.
        dialog.rowsField().edit->setText(QStringLiteral(" 32"));
        dialog.columnsField().edit->setText(QStringLiteral("32 "));
        // A template of blanks falls back to the default one, as the last check shows.
        dialog.templateField().edit->setText(QStringLiteral("   "));
        QTest::mouseClick(dialog.styleChip(MatrixOutputOptionStyle::oneToSixteen), Qt::LeftButton);
        // Tapping the chosen chip keeps it chosen.
        QTest::mouseClick(dialog.styleChip(MatrixOutputOptionStyle::oneToSixteen), Qt::LeftButton);
        QVERIFY(dialog.styleChip(MatrixOutputOptionStyle::oneToSixteen)->isChecked());
        QVERIFY(!dialog.styleChip(MatrixOutputOptionStyle::zeroToSeven)->isChecked());
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        QVERIFY(dialog.result());
        // 32 x 32 = 1024, the largest matrix the dialog allows.
        QCOMPARE(dialog.result()->rows * dialog.result()->columns, 1024);
        QCOMPARE(dialog.result()->optionStyle, MatrixOutputOptionStyle::oneToSixteen);
        QCOMPARE(dialog.result()->labelTemplate, QStringLiteral("Out {{rowIndex}}\u00D7{{colIndex}}"));
    }

    void enterInserts()
    {
        MatrixPresetDialog dialog;
        dialog.QDialog::show();
        // Return is sent to a text field and not to the button, since that is where the focus is
        // while typing. It has to act like a click on Insert.
        QTest::keyClick(dialog.rowsField().edit, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.result());
    }

    // Below 480 px of dialog width the side-by-side fields stack.
    void narrowStacks_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("440") << 440 << true;
        // 484 is just above the limit of 480 and also the greatest width that screens allows the
        // dialog, so at full width the fields stay side by side.
        QTest::newRow("484") << 484 << false;
    }

    void narrowStacks()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        MatrixPresetDialog dialog;
        dialog.QDialog::show();
        // The new width takes effect in the layout only once events have run, so the dialog is
        // settled before the pairs are asked.
        dialog.resize(width, 500);
        test::settle(&dialog);
        const QList<FieldPairRow *> pairs = dialog.findChildren<FieldPairRow *>();
        // The number is checked first, because the loop would pass without testing anything on an
        // empty list.
        QCOMPARE(pairs.size(), 3);
        for (const FieldPairRow *pair : pairs)
            QCOMPARE(pair->isStacked(), stacked);
        KELZO_VERIFY_TEXT_FITS(&dialog);
    }

    void cancelled_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    // Both ways out must hide the dialog and leave the result empty, so a caller can't take the
    // defaults for a choice.
    void cancelled()
    {
        QFETCH(bool, escape);
        MatrixPresetDialog dialog;
        dialog.QDialog::show();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.result());
    }

    void screens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("withErrors");
        QTest::newRow("800x600") << 800 << 600 << false;
        QTest::newRow("800x600 errors") << 800 << 600 << true;
        QTest::newRow("1920x1080") << 1920 << 1080 << false;
        QTest::newRow("1920x1080 errors") << 1920 << 1080 << true;
    }

    void screens()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, withErrors);
        const auto host = test::dialogHost(width, height);
        // Made with new since it deletes itself on closing; the host owns it if a check fails
        // before that.
        auto *dialog = new MatrixPresetDialog(host.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->QDialog::show();
        if (withErrors) {
            // Three bad values in three different fields: 40 is above 32, the cell width must be
            // over 0 and the gap can't be negative. The messages add height, which matters most in
            // the 600 px window.
            dialog->rowsField().edit->setText(QStringLiteral("40"));
            dialog->cellWidthField().edit->setText(QStringLiteral("0"));
            dialog->verticalGapField().edit->setText(QStringLiteral("-1"));
            QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
        }
        test::settle(dialog);
        QVERIFY(dialog->height() <= height);
        // The limit is 484 px, and it holds in the wide window too: the dialog must not grow with
        // its host.
        QVERIFY(dialog->width() <= 420 + 64);
        QVERIFY(dialog->acceptButton()->isVisible());
        KELZO_VERIFY_TEXT_FITS(dialog);
        test::saveScreenshot(dialog, QStringLiteral("row_grid_dialogs_matrix_%1x%2%3")
                                         .arg(width)
                                         .arg(height)
                                         .arg(withErrors ? QStringLiteral("_errors") : QString()));
        dialog->close();
    }
};

// Supplies main; the .moc include below it holds the meta-object code of the class defined in this
// .cpp file.
QTEST_MAIN(TestRowGridDialogsMatrix)
#include "tst_row_grid_dialogs_matrix.moc"
