// The button grid and button row dialogs: what Create returns on the
// defaults, the axis value sources with their preview lines, the cycle
// states, the command list and its masked template box, the size refusals,
// and both dialogs at the smallest and the largest window.
#include "support/test_env.h"
#include "support/ui/group_dialog_host.h"
#include "support/ui/text_fit.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/dialogs/button_grid_dialog.h"
#include "ui/layout/editor/dialogs/button_row_dialog.h"
#include "ui/layout/editor/dialogs/command_choice_text.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

QList<LayoutCommand> buttonDialogCommands()
{
    LayoutCommand projector;
    projector.id = QStringLiteral("c1");
    projector.name = QStringLiteral("Projector");
    projector.protocol = Protocol::tcp;
    projector.payloadString = QStringLiteral("PWR ON");
    LayoutCommand status;
    status.id = QStringLiteral("c2");
    status.name = QStringLiteral("Status");
    status.protocol = Protocol::http;
    status.httpMethod = HttpMethod::get;
    status.httpAdvancedRequest = QStringLiteral("GET /status HTTP/1.1\nAuthorization: Bearer abc\nCookie: sid=42");
    status.target = QStringLiteral("http://admin:secret@10.0.0.5");
    LayoutCommand plain;
    plain.id = QStringLiteral("c3");
    plain.name = QStringLiteral("Raw");
    plain.protocol = Protocol::http;
    return {projector, status, plain};
}

void pressCreate(GroupDialogShell &dialog)
{
    QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
}

} // namespace

class TestRowGridDialogsButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(*qApp); }

    void gridDefaults()
    {
        ButtonGridDialog dialog({}, RowGridCellControlType::button);
        dialog.QDialog::show();
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("Create Button Grid"));
        QVERIFY(dialog.noCommandsNote()->isVisible());
        QCOMPARE(dialog.noCommandsNote()->text(),
                 QStringLiteral("\u26A0 No commands available. You can still create the grid and assign commands later "
                                "in the property panel."));
        QVERIFY(!dialog.commandChoice());
        pressCreate(dialog);
        QVERIFY(dialog.result());
        const ButtonGridDialogResult r = *dialog.result();
        QCOMPARE(r.rows, 8);
        QCOMPARE(r.columns, 8);
        QCOMPARE(r.cellWidth, 100.0);
        QCOMPARE(r.cellHeight, 50.0);
        QCOMPARE(r.horizontalSpacing, 10.0);
        QCOMPARE(r.verticalSpacing, 10.0);
        QVERIFY(!r.command);
        QCOMPARE(r.rowIndexMapping, buildIndexMapping("rowIndex", 0, {}, "rowIndex", ValueSourceType::indexRange));
        QCOMPARE(r.rowIndexMapping.operationType, IndexOperationType::direct);
        QVERIFY(!r.rowIndexMapping.offset);
        QCOMPARE(r.columnIndexMapping.placeholderName, QStringLiteral("colIndex"));
        QCOMPARE(r.columnIndexMapping.indexName, QStringLiteral("colIndex"));
        QVERIFY(!r.linearIndexMapping);
        QCOMPARE(r.labelTemplate, QStringLiteral("R{{rowIndex}} C{{colIndex}}"));
        QCOMPARE(r.stateLabels, QStringList({"A", "B"}));
        QCOMPARE(r.stateValues, QStringList({"0", "1"}));
    }

    void axisSources()
    {
        ButtonGridDialog dialog({}, RowGridCellControlType::button);
        dialog.QDialog::show();
        const ButtonGridDialog::Axis &row = dialog.rowAxis();
        row.start.edit->setText(QStringLiteral("1"));
        QCOMPARE(row.firstCell->text(), QStringLiteral("First cell = 1, second = 2, ..."));
        row.start.edit->setText(QStringLiteral("x"));
        QCOMPARE(row.firstCell->text(), QStringLiteral("First cell = 0, second = 1, ..."));
        row.start.edit->setText(QStringLiteral("1"));

        // An empty list blocks Create; back to the range, the typed text stays.
        row.source->setCurrentIndex(1);
        QVERIFY(row.values.edit->isVisible());
        QVERIFY(!row.start.edit->isVisible());
        pressCreate(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(row.values.errorText(), QStringLiteral("Enter pipe-separated values"));
        row.values.edit->setText(QStringLiteral(" a | b|c |d|e|f"));
        QCOMPARE(row.valuesPreview->text(), QStringLiteral("Values: a, b, c, d, e..."));
        row.values.edit->setText(QStringLiteral(" x | y | z "));
        QCOMPARE(row.valuesPreview->text(), QStringLiteral("Values: x, y, z"));
        row.source->setCurrentIndex(0);
        QCOMPARE(row.values.text(), QStringLiteral(" x | y | z "));
        row.values.edit->clear();
        dialog.linearSwitch()->setChecked(true);
        QVERIFY(dialog.linearStartField().edit->isVisible());
        dialog.linearStartField().edit->setText(QStringLiteral("-2"));
        dialog.columnAxis().source->setCurrentIndex(1);
        dialog.columnAxis().values.edit->setText(QStringLiteral("HDMI1|HDMI2 "));
        dialog.labelTemplateField().edit->setText(QStringLiteral("  "));
        pressCreate(dialog);
        QVERIFY(dialog.result());
        QCOMPARE(dialog.result()->rowIndexMapping.operationType, IndexOperationType::offset);
        QCOMPARE(dialog.result()->rowIndexMapping.offset, std::optional<double>(1.0));
        QCOMPARE(dialog.result()->columnIndexMapping.operationType, IndexOperationType::listLookup);
        QCOMPARE(dialog.result()->columnIndexMapping.listValues, std::optional<QString>(QStringLiteral("HDMI1|HDMI2 ")));
        QCOMPARE(dialog.result()->linearIndexMapping->offset, std::optional<double>(-2.0));
        QCOMPARE(dialog.result()->linearIndexMapping->placeholderName, QStringLiteral("index"));
        QCOMPARE(dialog.result()->labelTemplate, QStringLiteral("R{{rowIndex}} C{{colIndex}}"));
    }

    void cycleStates_data()
    {
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one line") << "Only" << QStringList{"A", "B", "C"};
        QTest::newRow("blank lines only") << "\n  \n" << QStringList{"A", "B", "C"};
        QTest::newRow("two lines among blanks") << "\n  Off \n\n On\n" << QStringList{"Off", "On"};
    }

    void cycleStates()
    {
        QFETCH(QString, labels);
        QFETCH(QStringList, expected);
        ButtonGridDialog dialog({}, RowGridCellControlType::toggleButton);
        dialog.QDialog::show();
        QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("Create Toggle Grid"));
        QVERIFY(!dialog.labelTemplateField().edit->isVisible());
        dialog.stateLabelsField().lines->setPlainText(labels);
        dialog.seedSwitch()->setChecked(false);
        pressCreate(dialog);
        QVERIFY(dialog.result());
        QCOMPARE(dialog.result()->stateLabels, expected);
        QCOMPARE(dialog.result()->cellControlType, RowGridCellControlType::toggleButton);
        QVERIFY(!dialog.result()->seedEdgeCommands);
        // The hidden axis fields still give their mappings.
        QCOMPARE(dialog.result()->rowIndexMapping.placeholderName, QStringLiteral("rowIndex"));
    }

    void commands()
    {
        ButtonRowDialog dialog(buttonDialogCommands(), RowGridCellControlType::button);
        dialog.QDialog::show();
        QComboBox *choice = dialog.commandChoice();
        QCOMPARE(choice->count(), 4);
        QCOMPARE(choice->itemText(0), QStringLiteral("None"));
        QCOMPARE(choice->itemText(1), QStringLiteral("Projector (TCP)"));
        QCOMPARE(choice->itemText(2), QStringLiteral("Status (HTTP GET)"));
        QCOMPARE(choice->itemText(3), QStringLiteral("Raw (HTTP )"));
        QVERIFY(!dialog.templatePreview()->isVisible());
        choice->setCurrentIndex(1);
        QCOMPARE(dialog.templatePreview()->text(), QStringLiteral("Template: PWR ON"));
        QCOMPARE(dialog.targetPreview()->text(), QStringLiteral("Target: Not set"));
        choice->setCurrentIndex(2);
        QCOMPARE(dialog.templatePreview()->text(),
                 QStringLiteral("Template: GET /status HTTP/1.1\nAuthorization: \u2022\u2022\u2022\u2022"
                                "\u2026"));
        QVERIFY(!dialog.templatePreview()->toolTip().contains(QStringLiteral("abc")));
        QVERIFY(!dialog.templatePreview()->toolTip().contains(QStringLiteral("sid=42")));
        QCOMPARE(dialog.targetPreview()->text(), QStringLiteral("Target: http://admin:\u2022\u2022\u2022\u2022@10.0.0.5"));
        pressCreate(dialog);
        QCOMPARE(dialog.result()->command->id, QStringLiteral("c2"));
        // The stored command is not touched.
        QCOMPARE(dialog.result()->command->httpAdvancedRequest, buttonDialogCommands()[1].httpAdvancedRequest);
    }

    void masking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        const QString dots = QStringLiteral("\u2022\u2022\u2022\u2022");
        QTest::newRow("bearer") << "Authorization: Bearer abc" << "Authorization: " + dots;
        QTest::newRow("curl header") << "curl -H 'authorization: Basic eHl6' http://h/" << "curl -H 'authorization: " + dots + "' http://h/";
        QTest::newRow("proxy and cookie") << "Proxy-Authorization: x\r\nCookie: a=b" << "Proxy-Authorization: " + dots + "\r\nCookie: " + dots;
        QTest::newRow("url password") << "GET https://u:p4ss@host/x" << "GET https://u:" + dots + "@host/x";
        QTest::newRow("nothing secret") << "POWER {{index}}" << "POWER {{index}}";
    }

    void masking()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(maskedRequestText(text), masked);
    }

    void rowDefaults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("labelTemplate");
        QTest::newRow("standard") << int(RowGridCellControlType::button) << "Create Button Row" << "Button {{index}}";
        QTest::newRow("cycle") << int(RowGridCellControlType::toggleButton) << "Create Toggle Row" << "Cycle {{index}}";
    }

    void rowDefaults()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, labelTemplate);
        ButtonRowDialog dialog({}, RowGridCellControlType(type));
        dialog.QDialog::show();
        QCOMPARE(dialog.titleLabel()->text(), title);
        pressCreate(dialog);
        QVERIFY(dialog.result());
        const ButtonRowDialogResult r = *dialog.result();
        QCOMPARE(r.count, 8);
        QCOMPARE(r.cellWidth, 100.0);
        QCOMPARE(r.cellHeight, 50.0);
        QCOMPARE(r.spacing, 10.0);
        QVERIFY(!r.command);
        QCOMPARE(r.indexMapping.placeholderName, QStringLiteral("index"));
        QCOMPARE(r.indexMapping.indexName, QStringLiteral("index"));
        QCOMPARE(r.indexMapping.operationType, IndexOperationType::direct);
        QCOMPARE(r.labelTemplate, labelTemplate);
        QCOMPARE(r.stateLabels, QStringList({"A", "B"}));
    }

    void sizeRefusals_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rowsMessage");
        QTest::addColumn<QString>("columnsMessage");
        QTest::newRow("grid rows 0") << true << "0" << "4" << "Use at least 1" << "";
        QTest::newRow("grid columns -3") << true << "2" << "-3" << "" << "Use at least 1";
        QTest::newRow("grid 40 x 51") << true << "40" << "51" << "Use at most 2000 cells" << "";
        QTest::newRow("grid 40 x 50") << true << "40" << "50" << "" << "";
        QTest::newRow("grid word gives 8") << true << "many" << "8" << "" << "";
        QTest::newRow("row 0") << false << "0" << "" << "Use at least 1" << "";
        QTest::newRow("row 2001") << false << "2001" << "" << "Use at most 2000 cells" << "";
        QTest::newRow("row word gives 8") << false << "some" << "" << "" << "";
    }

    void sizeRefusals()
    {
        QFETCH(bool, grid);
        QFETCH(QString, rows);
        QFETCH(QString, columns);
        QFETCH(QString, rowsMessage);
        QFETCH(QString, columnsMessage);
        bool accepted = false;
        if (grid) {
            ButtonGridDialog dialog({}, RowGridCellControlType::button);
            dialog.QDialog::show();
            dialog.rowsField().edit->setText(rows);
            dialog.columnsField().edit->setText(columns);
            pressCreate(dialog);
            QCOMPARE(dialog.rowsField().errorText(), rowsMessage);
            QCOMPARE(dialog.columnsField().errorText(), columnsMessage);
            accepted = dialog.result().has_value();
            if (accepted && rows == QLatin1String("many"))
                QCOMPARE(dialog.result()->rows, 8);
        } else {
            ButtonRowDialog dialog({}, RowGridCellControlType::button);
            dialog.QDialog::show();
            dialog.countField().edit->setText(rows);
            pressCreate(dialog);
            QCOMPARE(dialog.countField().errorText(), rowsMessage);
            accepted = dialog.result().has_value();
            if (accepted)
                QCOMPARE(dialog.result()->count, 8);
        }
        QCOMPARE(accepted, rowsMessage.isEmpty() && columnsMessage.isEmpty());
    }

    void screens_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("withErrors");
        for (const bool grid : {true, false}) {
            for (const int type : {int(RowGridCellControlType::button), int(RowGridCellControlType::toggleButton)}) {
                for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                    for (const bool errors : {false, true}) {
                        const QString name = QStringLiteral("%1_%2_%3x%4%5")
                                                 .arg(grid ? "grid" : "row", type ? "cycle" : "standard")
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(errors ? "_errors" : "");
                        QTest::newRow(qPrintable(name)) << grid << type << size.width() << size.height() << errors;
                    }
                }
            }
        }
    }

    void screens()
    {
        QFETCH(bool, grid);
        QFETCH(int, type);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, withErrors);
        const auto host = test::dialogHost(width, height);
        ButtonGroupDialogBase *dialog = nullptr;
        if (grid)
            dialog = new ButtonGridDialog(buttonDialogCommands(), RowGridCellControlType(type), host.get());
        else
            dialog = new ButtonRowDialog(buttonDialogCommands(), RowGridCellControlType(type), host.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->QDialog::show();
        dialog->commandChoice()->setCurrentIndex(2);
        if (withErrors) {
            if (auto *gridDialog = qobject_cast<ButtonGridDialog *>(dialog)) {
                gridDialog->rowsField().edit->setText(QStringLiteral("0"));
                gridDialog->columnsField().edit->setText(QStringLiteral("0"));
                gridDialog->rowAxis().source->setCurrentIndex(1);
            } else {
                qobject_cast<ButtonRowDialog *>(dialog)->countField().edit->setText(QStringLiteral("2001"));
            }
            QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
        }
        test::settle(dialog);
        QVERIFY(dialog->height() <= height);
        QVERIFY(dialog->acceptButton()->isVisible());
        KELZO_VERIFY_TEXT_FITS(dialog);
        test::saveScreenshot(dialog, QStringLiteral("row_grid_dialogs_%1_%2_%3x%4%5")
                                         .arg(grid ? "grid" : "row", type ? "cycle" : "standard")
                                         .arg(width)
                                         .arg(height)
                                         .arg(withErrors ? "_errors" : ""));
        dialog->close();
    }
};

QTEST_MAIN(TestRowGridDialogsButtons)
#include "tst_row_grid_dialogs_buttons.moc"
