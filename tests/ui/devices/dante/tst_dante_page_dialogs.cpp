// The Dante page's route sheet dialogs on their own: what the diff viewer
// lists, what the paste box, the export chooser, the preset chooser and the
// name prompt answer for each way of closing them, and the page's export
// through the clipboard.
#include "dante_page_host.h"

#include "core/dante/dante_route_sheet.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/dante/route_sheet_dialogs.h"

#include <QClipboard>
#include <QCommandLinkButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelzo;
using namespace kelzo::dante;
using test::click;
using test::DantePageHost;
using test::FakeDnsSdBrowser;
using test::waitTask;

namespace {

// Leaves the receiving channel's name unset. The receiving channel is a number, while the sending
// channel is text.
DanteRouteEntry route(const QString &rx, int channel, const QString &tx, const QString &txChannel)
{
    return {rx, channel, std::nullopt, tx, txChannel};
}

} // namespace

// The dialog functions return a task. Each test starts one, finds the modal dialog by object name,
// acts on it, and only then waits for the task, which can't finish while its dialog is open.
class TestDantePageDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_context;

private Q_SLOTS:
    // Qt Test runs this before each data row, so every row gets a fresh parent window for its
    // dialogs.
    void init()
    {
        applyTheme(*qApp);
        m_context = std::make_unique<QWidget>();
        m_context->resize(800, 600);
        m_context->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_context.get()));
    }
    void cleanup()
    {
        // A failed check returns from the test at once and can leave its dialog open. Rejecting it
        // while the parent window still exists keeps it from being taken for the next row's
        // dialog.
        DantePageHost::closeDialogs();
        m_context.reset();
    }

    // The route before is always R/1 from A/1 and the one after R/1 from B/2, so the text tells
    // which side was printed. "added" shows the after side, "removed" and "same" the before side,
    // "changed" both.
    void diffRowTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasBefore");
        QTest::addColumn<bool>("hasAfter");
        QTest::addColumn<QString>("text");
        const int added = int(DanteRouteDiffKind::added), removed = int(DanteRouteDiffKind::removed);
        const int changed = int(DanteRouteDiffKind::changed), same = int(DanteRouteDiffKind::same);
        QTest::newRow("added") << added << false << true << QStringLiteral("+ R/1 \u2190 B/2");
        // The sign is U+2212, the true minus, not a hyphen; the dialog's title uses it too.
        QTest::newRow("removed") << removed << true << false << QStringLiteral("\u2212 R/1 \u2190 A/1");
        QTest::newRow("changed") << changed << true << true << QStringLiteral("~ R/1 \u2190 A/1 \u2192 R/1 \u2190 B/2");
        QTest::newRow("same") << same << true << true << QStringLiteral("= R/1 \u2190 A/1");
        // With neither side set the row falls back to its key, which has a bar where a route has a
        // slash.
        QTest::newRow("added without a route shows the key") << added << false << false << QStringLiteral("+ R|1");
        QTest::newRow("same without a route shows the key") << same << false << false << QStringLiteral("= R|1");
    }
    void diffRowTexts()
    {
        QFETCH(int, kind);
        QFETCH(bool, hasBefore);
        QFETCH(bool, hasAfter);
        QFETCH(QString, text);
        DanteRouteDiffRow row;
        row.key = QStringLiteral("R|1");
        row.kind = DanteRouteDiffKind(kind);
        // A side whose flag is false stays an empty optional, which is what brings out the
        // fallback to the key.
        if (hasBefore)
            row.before = route("R", 1, "A", "1");
        if (hasAfter)
            row.after = route("R", 1, "B", "2");
        QCOMPARE(danteDiffRowText(row), text);
    }

    // Runs the viewer twice, once with an empty diff closed by its button and once with three rows
    // closed by reject. Both ways must let the task finish.
    void diffViewerListsRowsOrSaysNothingToCompare()
    {
        QCoro::Task<> empty = showDanteRouteDiffDialog(m_context.get(), DanteRouteDiff{});
        QDialog *dialog = DantePageHost::dialog(QStringLiteral("danteDiffDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Route diff \u00B7 +0 / \u22120 / ~0 / =0"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("diffEmpty"))->text(), QStringLiteral("Nothing to compare."));
        DantePageHost::screenshotOf(dialog, QStringLiteral("dante_dialog_diff_empty"));
        click(dialog, QStringLiteral("closeButton"));
        waitTask(std::move(empty));

        // The first map is the state before, the second the state after. R|1 is only in the first
        // and so removed, R|2 is equal in both, and R|3 is only in the second and so added.
        const DanteRouteDiff diff = DanteRouteDiff::compare({{"R|1", route("R", 1, "A", "1")}, {"R|2", route("R", 2, "A", "2")}},
                                                            {{"R|2", route("R", 2, "A", "2")}, {"R|3", route("R", 3, "A", "3")}});
        QCoro::Task<> shown = showDanteRouteDiffDialog(m_context.get(), diff);
        dialog = DantePageHost::dialog(QStringLiteral("danteDiffDialog"));
        QVERIFY(dialog);
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("diffRow")))
            texts << label->text();
        // Rows come in key order, not grouped by kind: the unchanged R/2 stands between the
        // removed and the added route.
        QCOMPARE(texts, (QStringList{"\u2212 R/1 \u2190 A/1", "= R/2 \u2190 A/2", "+ R/3 \u2190 A/3"}));
        // Escape closes it like the button.
        dialog->reject();
        waitTask(std::move(shown));
    }

    // Null and empty differ in two columns: a null "typed" leaves the box alone, and a null
    // "answer" means the prompt gives no value at all.
    void pasteBox_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("startsWith");
        QTest::addColumn<QString>("typed"); // replaces the box's text unless null
        QTest::addColumn<bool>("import");
        QTest::addColumn<QString>("answer"); // null: nothing
        QTest::newRow("clipboard text, trimmed") << QStringLiteral("  a,b \n") << QStringLiteral("a,b") << QString()
                                                 << true << QStringLiteral("a,b");
        QTest::newRow("blank clipboard leaves the box empty")
            << QStringLiteral("  \n ") << QString() << QString() << true << QString();
        QTest::newRow("typed white space imports nothing") << QString() << QString() << QStringLiteral("   ") << true
                                                           << QString();
        // The box holds text that could be imported, so the missing answer comes from the button
        // and not from blank input.
        QTest::newRow("cancel") << QStringLiteral("x") << QStringLiteral("x") << QString() << false << QString();
    }
    void pasteBox()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, startsWith);
        QFETCH(QString, typed);
        QFETCH(bool, import);
        QFETCH(QString, answer);
        // Has to come before the prompt opens, since the box is filled from the clipboard. It also
        // replaces what an earlier row left there.
        QGuiApplication::clipboard()->setText(clipboard);
        QCoro::Task<std::optional<QString>> prompt = promptPasteRouteSheet(m_context.get());
        QDialog *dialog = DantePageHost::dialog(QStringLiteral("danteImportDialog"));
        QVERIFY(dialog);
        auto *box = dialog->findChild<QPlainTextEdit *>(QStringLiteral("sheetText"));
        // The whole content is compared: "startsWith" is the text the box starts out with, not a
        // prefix.
        QCOMPARE(box->toPlainText(), startsWith);
        QCOMPARE(box->placeholderText(), QStringLiteral("Paste JSON or CSV\u2026"));
        if (!typed.isNull())
            box->setPlainText(typed);
        click(dialog, import ? QStringLiteral("importButton") : QStringLiteral("cancelButton"));
        const std::optional<QString> got = waitTask(std::move(prompt));
        // Blank text gives no value rather than an empty string, so a caller has one case to test
        // for.
        QCOMPARE(got, answer.isNull() ? std::nullopt : std::optional<QString>(answer));
    }

    void exportChooserAndPageExport()
    {
        // Declared before the host, so it is destroyed after it: the device that the host opens is
        // given a pointer to this browser.
        FakeDnsSdBrowser browser;
        DantePageHost host;
        // The two raw strings join into one JSON document. Its second entry has an empty sender,
        // which the page keeps but the export leaves out.
        const DeviceItem record = host.storedEntry(
            QStringLiteral("Rack Dante"),
            R"({"optimisticSubs":[{"rxDevice":"R","rxChannelId":1,"txDevice":"A","txChannel":"1","confidence":"verified"},)"
            R"({"rxDevice":"R","rxChannelId":2,"txDevice":"","txChannel":"","confidence":"sent"}]})");
        MainPage *page = host.open(record, &browser, QSize(800, 600));
        QVERIFY(page);
        // Both entries are loaded, so the count of one in the messages below comes from the export
        // and not from the loading.
        QCOMPARE(page->optimistic().size(), 2);

        // The task stays pending while the chooser is open. waitTask takes it by move, and the
        // same variable then gets a new task for each further export.
        QCoro::Task<> exporting = page->runMenuEntry(QStringLiteral("export"));
        QDialog *chooser = DantePageHost::dialog(QStringLiteral("danteExportDialog"));
        QVERIFY(chooser);
        DantePageHost::screenshotOf(chooser, QStringLiteral("dante_dialog_export"));
        click(chooser, QStringLiteral("export_csv"));
        waitTask(std::move(exporting));
        // The grid's empty route is not a valid one: one route is copied.
        QCOMPARE(host.message(), QStringLiteral("Copied 1 route(s) as CSV"));
        // The two commas in a row are the unset channel name. The last line ends with a newline as
        // well.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("rxDevice,rxChannelId,rxChannelName,txDevice,txChannel\nR,1,,A,1\n"));

        exporting = page->runMenuEntry(QStringLiteral("export"));
        click(DantePageHost::dialog(QStringLiteral("danteExportDialog")), QStringLiteral("export_json"));
        waitTask(std::move(exporting));
        QCOMPARE(host.message(), QStringLiteral("Copied 1 route(s) as JSON"));
        // The JSON is read back instead of compared as text, so its layout may change. It carries
        // the record's name, for which the CSV has no column.
        const DanteRouteSheet sheet = DanteRouteSheet::parse(QGuiApplication::clipboard()->text());
        QCOMPARE(sheet.name, std::optional<QString>(QStringLiteral("Rack Dante")));
        QCOMPARE(sheet.routes.size(), 1);

        // Closing the chooser another way exports nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        exporting = page->runMenuEntry(QStringLiteral("export"));
        DantePageHost::dialog(QStringLiteral("danteExportDialog"))->reject();
        waitTask(std::move(exporting));
        // Without the marker text, the JSON of the export before would still be there and would
        // look just like a new export.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void presetChooserAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("action"); // -1: nothing
        // Picks the preset that is itself named "delete": the action must come from the button
        // pressed, never from the preset's name.
        QTest::newRow("tap applies, whatever the name") << QStringLiteral("presetPick") << 0
                                                       << int(DantePresetChoice::Action::apply);
        QTest::newRow("bin deletes") << QStringLiteral("presetDelete") << 1 << int(DantePresetChoice::Action::remove);
        // An empty button name makes the test reject the dialog.
        QTest::newRow("closed otherwise") << QString() << 0 << -1;
    }
    void presetChooserAnswers()
    {
        QFETCH(QString, button);
        QFETCH(int, index);
        QFETCH(int, action);
        // This preset has no time, so its description is just "1 route"; the other one has the
        // plural and its time text, shown unchanged.
        DanteRoutePreset deleteMe{QStringLiteral("delete"), {route("R", 1, "A", "1")}, std::nullopt, std::nullopt};
        DanteRoutePreset show{QStringLiteral("Show"), {route("R", 1, "A", "1"), route("R", 2, "A", "2")},
                              QStringLiteral("2025-01-31T09:15:02.123456Z"), std::nullopt};
        QCoro::Task<std::optional<DantePresetChoice>> picking = pickDantePreset(m_context.get(), {deleteMe, show});
        QDialog *dialog = DantePageHost::dialog(QStringLiteral("dantePresetDialog"));
        QVERIFY(dialog);
        // The rows follow the order of the presets passed in, so an index picks the same preset in
        // both button lists.
        const QList<QCommandLinkButton *> rows = dialog->findChildren<QCommandLinkButton *>(QStringLiteral("presetPick"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->description(), QStringLiteral("1 route"));
        QCOMPARE(rows[1]->description(), QStringLiteral("2 routes \u00B7 2025-01-31T09:15:02.123456Z"));
        QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("presetDelete"))->toolTip(),
                 QStringLiteral("Delete preset"));
        if (button.isEmpty()) {
            dialog->reject();
        } else {
            // The pick rows and the bins are different button classes, so both are searched for
            // through their common base. Object names repeat from row to row, and the index
            // chooses among them.
            QList<QAbstractButton *> buttons;
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>(button))
                buttons << b;
            buttons.at(index)->click();
        }
        const std::optional<DantePresetChoice> answer = waitTask(std::move(picking));
        // The row closed without a choice ends here, because there is no answer to read below.
        if (action < 0) {
            QVERIFY(!answer);
            return;
        }
        QVERIFY(answer);
        QCOMPARE(int(answer->action), action);
        // The answer holds the preset itself, so its name shows that the right row was taken.
        QCOMPARE(answer->preset.name, index == 0 ? QStringLiteral("delete") : QStringLiteral("Show"));
    }

    // The task must finish by itself, since there is no dialog that the test could close.
    void presetChooserWithoutPresetsShowsNothing()
    {
        QCoro::Task<std::optional<DantePresetChoice>> picking = pickDantePreset(m_context.get(), {});
        QVERIFY(!waitTask(std::move(picking)));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void presetNamePrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");
        QTest::newRow("trimmed") << QStringLiteral("  Show B  ") << QStringLiteral("saveButton") << QStringLiteral("Show B");
        QTest::newRow("blank saves nothing") << QStringLiteral("   ") << QStringLiteral("saveButton") << QString();
        // The typed name would be valid, so only the button explains the missing answer.
        QTest::newRow("cancel") << QStringLiteral("Show B") << QStringLiteral("cancelButton") << QString();
    }
    void presetNamePrompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QCoro::Task<std::optional<QString>> prompt = promptDantePresetName(m_context.get());
        QDialog *dialog = DantePageHost::dialog(QStringLiteral("dantePresetNameDialog"));
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("presetName"));
        QVERIFY(field->text().isEmpty());
        QTest::keyClicks(field, typed);
        // Enter in the box does not save.
        QTest::keyClick(field, Qt::Key_Return);
        // A QDialog normally passes Enter in a line edit on to its default button. The dialog must
        // still be open here, as the button clicked next is what decides the answer.
        QVERIFY(dialog->isVisible());
        click(dialog, button);
        QCOMPARE(waitTask(std::move(prompt)), answer.isNull() ? std::nullopt : std::optional<QString>(answer));
    }
};

// The moc include below needs the full class above it, since the class has no header of its own.
QTEST_MAIN(TestDantePageDialogs)
#include "tst_dante_page_dialogs.moc"
