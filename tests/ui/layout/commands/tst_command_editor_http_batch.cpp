// The command editor's HTTP section and its batch mode, driven through the
// widgets: the advanced request editor kept in step with the simple fields,
// its debounced read-back, the header checks, a batch save with nothing to
// change, a batch in which one command stays as it was, and their looks.
#include "core/layout/model/layout_model.h"
#include "support/command_editor_fixtures.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Owns one editor page and records what its callbacks deliver. The callbacks hold a pointer to
// this host, so it must not be moved after open(). The page is declared last and so is destroyed
// first, while the records it writes to still exist.
struct HttpEditorHost
{
    // Stays empty until the page calls onSave, so a test can also assert that a refused save
    // delivered nothing.
    std::optional<LayoutCommand> saved;
    // One entry per onBatchSave call, each the full list handed over. Its size therefore tells how
    // often a batch was applied.
    QList<QList<LayoutCommand>> batches;
    std::unique_ptr<CustomCommandPage> page;

    // Completes the inputs, then builds and shows the page. A failed check in this or another
    // helper leaves the helper but not the test, which runs on with the failure recorded.
    void open(CustomCommandPage::Inputs inputs, QSize size = QSize(800, 600))
    {
        inputs.onSave = [this](const LayoutCommand &command) { saved = command; };
        // The batch callback is set only for a batch, so single-command tests run with the one
        // save callback.
        if (!inputs.batchCommands.isEmpty())
            inputs.onBatchSave = [this](const QList<LayoutCommand> &commands) { batches << commands; };
        if (inputs.devices.isEmpty())
            inputs.devices = commandEditorDevices();
        page = std::make_unique<CustomCommandPage>(std::move(inputs));
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // Brings the form to rest. The page rebuilds its form with a delay, so a lookup made too early
    // could return a widget that is about to be replaced.
    void settle()
    {
        QTRY_VERIFY(!page->rebuildPending());
        // Widgets dropped with deleteLater() stay in the object tree until this event is
        // delivered. Without it findChild() could still return the old field of the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Looks a field up in the settled form and returns null when the current mode or protocol does
    // not show it. Tests use that null to assert absence. Fetch the pointer again after any step
    // that may rebuild the form.
    template <typename T>
    T *field(const QString &name)
    {
        settle();
        return page->formContent()->findChild<T *>(name);
    }

    // Replaces the text key by key, as a user would: the first key overwrites the selection. An
    // empty text sends no key and leaves the old content, which is why clear() exists.
    void type(const QString &name, const QString &text)
    {
        auto *edit = field<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // For multi-line fields. The old text goes with a Delete key and the new text is inserted in
    // one edit, with its line breaks, instead of through single key presses.
    void typeLines(const QString &name, const QString &text)
    {
        auto *edit = field<QPlainTextEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->insertPlainText(text);
    }

    void clear(const QString &name)
    {
        auto *edit = field<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }

    // Picks an item by its visible text and fails when there is none. It returns after the rebuild
    // that the choice may have caused, so the next lookup sees the new fields.
    void choose(const QString &name, const QString &itemText)
    {
        auto *combo = field<QComboBox>(name);
        QVERIFY2(combo, qPrintable(name));
        const int index = combo->findText(itemText);
        QVERIFY2(index >= 0, qPrintable(itemText));
        combo->setCurrentIndex(index);
        // setCurrentIndex() alone does not emit activated(), which Qt keeps for choices made by
        // the user. The signal is sent by hand so that handlers connected to it run too.
        emit combo->activated(index);
        settle();
    }

    // Searches the whole page and not just the form content, so it reaches buttons outside the
    // form as well. It settles before the lookup and again after the click.
    void click(const QString &name)
    {
        settle();
        auto *button = page->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        // A check box reacts only on its box and label, so the centre of a wide one could miss.
        // One that is 24 pixels high is clicked at (8, 12).
        const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        settle();
    }

    // Scrolls the field into view with a vertical margin of 200 pixels, so that a screenshot also
    // shows what surrounds it.
    void reveal(const QString &name)
    {
        QWidget *widget = field<QWidget>(name);
        QVERIFY2(widget, qPrintable(name));
        page->findChild<QScrollArea *>(QStringLiteral("commandEditorScroll"))->ensureWidgetVisible(widget, 0, 200);
    }

    // Collects the error texts in child order, so the expected lists in the tests depend on the
    // order of the fields. It does not settle by itself; click() has done that before.
    QStringList errors()
    {
        QStringList texts;
        for (QLabel *label : page->formContent()->findChildren<QLabel *>(QStringLiteral("fieldError")))
            texts << label->text();
        return texts;
    }

    // Null while no dialog exists. It finds the dialog by existence and not by visibility, so
    // waiting for null means waiting until the object is really gone.
    QDialog *confirmation() { return page->findChild<QDialog *>(QStringLiteral("batchConfirmDialog")); }
};

// Text of the first message bar that has a text label, or an empty string when none has. A bar
// left over from an earlier test would be found here too, so tests that raise one close it at
// their end.
QString overlayText()
{
    for (QWidget *bar : overlayMessageBars())
        if (auto *label = bar->findChild<QLabel *>(QStringLiteral("messageText")))
            return label->text();
    return QString();
}

CustomCommandPage::Inputs httpEditorInputs()
{
    CustomCommandPage::Inputs inputs;
    inputs.deviceIp = QStringLiteral("10.0.0.2");
    return inputs;
}

// The name is built from the id, so id "cmd-login-http" shows up as "Key cmd-login-http". The port
// stays unset, and any port is part of the target URL.
LayoutCommand batchHttpCommand(const QString &id, const QString &target)
{
    LayoutCommand command = LayoutCommand::custom(id, QStringLiteral("Key ") + id, Protocol::http, QString(),
                                                  PayloadFormat::string, target, std::nullopt);
    command.httpMethod = HttpMethod::get;
    command.connectionStrategy = ConnectionStrategy::httpManaged;
    return command;
}

// Three commands of three protocols, so choosing HTTP for the batch really changes the first two.
// The tests read results by position: index 0 is the TCP command and index 2 the HTTP one.
QList<LayoutCommand> threeCommandBatch()
{
    LayoutCommand tcp = sharedTcpCommand();
    LayoutCommand udp = LayoutCommand::custom(QStringLiteral("cmd-udp"), QStringLiteral("Volume"), Protocol::udp,
                                              QStringLiteral("VOL"), PayloadFormat::string, QStringLiteral("10.0.0.6"),
                                              5000);
    // The HTTP command already has the host the tests type, so it stays as it is.
    return {tcp, udp, batchHttpCommand(QStringLiteral("cmd-key"), QStringLiteral("http://10.0.0.9:8080/keypress/Home"))};
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase(), which runs once before
// them, and the _data slots, which supply rows. Each test builds its own host, so no form state
// carries over.
class TestCommandEditorHttpBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(*qApp); }

    // Goes from the simple fields to the request text and back. Nothing may be lost on the way,
    // and a request left in simple mode must not be saved as an advanced one.
    void advancedEditorRoundTripsTheSimpleFields()
    {
        HttpEditorHost host;
        host.open(httpEditorInputs());
        host.type(QStringLiteral("nameField"), QStringLiteral("Login"));
        host.choose(QStringLiteral("protocolDropdown"), QStringLiteral("HTTP"));
        host.type(QStringLiteral("targetField"), QStringLiteral("http://10.0.0.5:8080/api"));
        host.choose(QStringLiteral("httpMethodDropdown"), QStringLiteral("POST"));
        host.typeLines(QStringLiteral("httpHeadersField"), QStringLiteral("X-A: 1"));
        host.typeLines(QStringLiteral("httpCookiesField"), QStringLiteral("s=1"));
        host.typeLines(QStringLiteral("payloadField"), QStringLiteral("x"));
        // A copy taken before the first switch, to compare with the form after the return.
        const CommandForm before = host.page->form();

        host.click(QStringLiteral("useAdvancedHttp"));
        auto *request = host.field<QPlainTextEdit>(QStringLiteral("httpAdvancedField"));
        QVERIFY(request);
        // The cookies have no place of their own in a fetch call, so they are written as a
        // "Cookie" header after the other headers.
        QCOMPARE(request->toPlainText(),
                 QStringLiteral("fetch(\"http://10.0.0.5:8080/api\", {\n  method: \"POST\",\n  headers: {\n"
                                "    \"X-A\": \"1\",\n    \"Cookie\": \"s=1\"\n  },\n  body: \"x\"\n})"));
        // Advanced mode takes the simple fields out of the form, so the lookup has to return null.
        QVERIFY(!host.field<QPlainTextEdit>(QStringLiteral("httpHeadersField")));
        QVERIFY(!host.field<QPlainTextEdit>(QStringLiteral("payloadField")));

        host.click(QStringLiteral("useAdvancedHttp"));
        QVERIFY(host.field<QPlainTextEdit>(QStringLiteral("httpHeadersField")));
        // The "Cookie" header must go back to the cookies field. If it stayed here, the text would
        // have a second line and the cookie would be held twice.
        QCOMPARE(host.page->httpHeadersText(), QStringLiteral("X-A: 1"));
        CommandForm after = host.page->form();
        QCOMPARE(after.target, before.target);
        // Compared with a literal because no port was typed: 8080 comes from the URL, which itself
        // keeps ":8080".
        QCOMPARE(after.port, QStringLiteral("8080"));
        QCOMPARE(after.httpMethod, HttpMethod::post);
        QCOMPARE(after.httpCookies, before.httpCookies);
        QCOMPARE(after.payload, before.payload);

        host.click(QStringLiteral("saveButton"));
        QTRY_VERIFY(host.saved);
        // The header lines are saved as a JSON object. The fallback value lets a save without
        // headers fail as a plain text mismatch instead of reading an empty optional.
        QCOMPARE(QString::fromStdString(host.saved->httpHeaders.value_or(Json()).dump()), QStringLiteral(R"({"X-A":"1"})"));
        QCOMPARE(host.saved->httpCookies, QStringLiteral("s=1"));
        // The editor was switched back before the save, so no request text may remain in the
        // command.
        QCOMPARE(host.saved->httpAdvancedRequest, std::nullopt);
    }

    // Checks the other direction: text entered in the request field fills the simple values, first
    // from a curl command and then from a fetch call.
    void typingInTheAdvancedFieldUpdatesTheFields()
    {
        HttpEditorHost host;
        host.open(httpEditorInputs());
        host.type(QStringLiteral("nameField"), QStringLiteral("Import"));
        host.choose(QStringLiteral("protocolDropdown"), QStringLiteral("HTTP"));
        host.click(QStringLiteral("useAdvancedHttp"));
        auto *request = host.field<QPlainTextEdit>(QStringLiteral("httpAdvancedField"));
        QVERIFY(request);
        request->setFocus();
        request->selectAll();
        QTest::keyClick(request, Qt::Key_Delete);
        QTest::keyClicks(request, QStringLiteral("curl -X PUT https://h:8443/x -H 'A: b' -b 's=1'"));
        // The read-back runs some time after the last key, so the first comparison has to wait.
        // The others read directly, since the same read-back fills them.
        QTRY_COMPARE(host.page->form().target, QStringLiteral("https://h:8443/x"));
        QCOMPARE(host.page->form().port, QStringLiteral("8443"));
        QCOMPARE(host.page->form().httpMethod, HttpMethod::put);
        QCOMPARE(host.page->httpHeadersText(), QStringLiteral("A: b"));
        // The -b option of curl carries cookies, so its value lands in the cookies and not among
        // the headers.
        QCOMPARE(host.page->form().httpCookies, QStringLiteral("s=1"));
        // The shown fields follow while the request field keeps the focus.
        QCOMPARE(host.field<QLineEdit>(QStringLiteral("portField"))->text(), QStringLiteral("8443"));
        QCOMPARE(host.field<QComboBox>(QStringLiteral("httpMethodDropdown"))->currentText(), QStringLiteral("PUT"));
        // Must be the very same widget. A rebuilt field would lose focus and cursor in the middle
        // of typing, and the pointer used below would dangle.
        QCOMPARE(host.field<QPlainTextEdit>(QStringLiteral("httpAdvancedField")), request);

        // An https snippet on its default port saves without a port: it goes to 443.
        request->selectAll();
        QTest::keyClick(request, Qt::Key_Delete);
        request->insertPlainText(QStringLiteral("fetch('https://h/api', {method: 'POST', body: 'on'})"));
        QTRY_COMPARE(host.page->form().target, QStringLiteral("https://h/api"));
        // The new URL names no port, so the 8443 taken from the earlier snippet has to be cleared
        // and not carried over.
        QCOMPARE(host.page->form().port, QString());
        host.click(QStringLiteral("saveButton"));
        QTRY_VERIFY(host.saved);
        QCOMPARE(host.saved->port, std::nullopt);
        // The snippet is saved exactly as entered, single quotes included, and not rewritten in
        // the double-quoted layout that the form generates.
        QCOMPARE(host.saved->httpAdvancedRequest,
                 QStringLiteral("fetch('https://h/api', {method: 'POST', body: 'on'})"));
        QCOMPARE(parseUrlComponents(*host.saved->target).port, 443);
    }

    // Three faulty fields must each report their own error in one save attempt, and nothing may
    // reach onSave.
    void headerAndOptionChecksStopTheSave()
    {
        HttpEditorHost host;
        host.open(httpEditorInputs());
        host.type(QStringLiteral("nameField"), QStringLiteral("Checked"));
        host.choose(QStringLiteral("protocolDropdown"), QStringLiteral("HTTP"));
        host.type(QStringLiteral("targetField"), QStringLiteral("http://10.0.0.5/"));
        host.typeLines(QStringLiteral("httpHeadersField"), QStringLiteral("A: 1\n\nB"));
        // The comma is what fails here: pairs have to be separated by semicolons.
        host.typeLines(QStringLiteral("httpCookiesField"), QStringLiteral("a=1,b=2"));
        // Zero is the boundary case, a valid number that is not positive.
        host.type(QStringLiteral("httpRequestTimeoutField"), QStringLiteral("0"));
        host.click(QStringLiteral("saveButton"));
        QCOMPARE(host.errors(), (QStringList{"Line 3: Invalid format. Use \"HeaderName: value\"",
                                             "Invalid characters. Use format: name=value; name=value",
                                             "Enter a positive number"}));
        QVERIFY(!host.saved);
        host.click(QStringLiteral("loadSampleHeaders"));
        // The sample replaces the field's content. The faulty lines from before must not remain
        // above or below it.
        QCOMPARE(host.field<QPlainTextEdit>(QStringLiteral("httpHeadersField"))->toPlainText(),
                 QStringLiteral("Content-Type: application/json\nAccept: application/json\nUser-Agent: KelzoControl/1.0"));
    }

    // A command must not be offered as its own login step. The list holds "None" and the other
    // HTTP command, but not the one being edited.
    void reauthDropdownLeavesOutTheEditedCommand()
    {
        LayoutModel layout = commandEditorLayout();
        // Appended at the end, so the command edited below keeps index 2. The layout is declared
        // before the host and so outlives the page that points to it.
        layout.commands << batchHttpCommand(QStringLiteral("cmd-login-http"), QStringLiteral("http://10.0.0.7/login"));
        HttpEditorHost host;
        CustomCommandPage::Inputs inputs = httpEditorInputs();
        inputs.command = layout.commands.at(2);
        inputs.layoutModel = &layout;
        host.open(std::move(inputs));
        auto *reauth = host.field<QComboBox>(QStringLiteral("httpReauthDropdown"));
        QVERIFY(reauth);
        QStringList items;
        for (int i = 0; i < reauth->count(); ++i)
            items << reauth->itemText(i);
        QCOMPARE(items, (QStringList{"None", "Key cmd-login-http (GET)"}));
    }

    // Saving an untouched batch form ends in a message: no dialog, no callback, and the page stays
    // open.
    void batchWithNothingChangedSaysSo()
    {
        HttpEditorHost host;
        CustomCommandPage::Inputs inputs;
        inputs.batchCommands = threeCommandBatch();
        host.open(std::move(inputs));
        QCOMPARE(host.page->title(), QStringLiteral("Batch edit (3 commands)"));
        // In a batch the "no change" marker is the actual text of the field, so typing has to
        // replace it and not add to it.
        QCOMPARE(host.field<QLineEdit>(QStringLiteral("nameField"))->text(), QStringLiteral("-- no change --"));
        // isHidden() asks for the widget's own flag, so the check does not depend on whether its
        // parents are on screen.
        QVERIFY(!host.page->testColumn()->findChild<QLabel *>(QStringLiteral("testBatchNote"))->isHidden());
        host.click(QStringLiteral("saveButton"));
        QTRY_COMPARE(overlayText(), QStringLiteral("No changes to apply (all fields are no-change)."));
        QVERIFY(!host.confirmation());
        QVERIFY(host.batches.isEmpty());
        QVERIFY(host.page->isVisible());
        closeAllSnackbars();
    }

    // The dialog counts the selected commands, while the message afterwards counts those that
    // really changed. The two numbers differ here on purpose.
    void batchReportsUnchangedCommands()
    {
        HttpEditorHost host;
        CustomCommandPage::Inputs inputs;
        inputs.batchCommands = threeCommandBatch();
        host.open(std::move(inputs));
        host.choose(QStringLiteral("protocolDropdown"), QStringLiteral("HTTP"));
        host.type(QStringLiteral("targetField"), QStringLiteral("10.0.0.9"));
        host.click(QStringLiteral("saveButton"));
        QTRY_VERIFY(host.confirmation());
        QDialog *dialog = host.confirmation();
        QStringList lines;
        for (QLabel *line : dialog->findChildren<QLabel *>(QStringLiteral("batchConfirmLine")))
            lines << line->text();
        // Only the two edited fields are listed. Those still marked as no change have no line.
        QCOMPARE(lines, (QStringList{"• Protocol", "• Target"}));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("batchConfirmLead"))->text(),
                 QStringLiteral("Update <b>3</b> command(s) with:"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("batchConfirmApply")), Qt::LeftButton);
        QTRY_COMPARE(host.batches.size(), 1);
        const QList<LayoutCommand> &patched = host.batches.first();
        // The unchanged command is handed over as well, so the list keeps its length and order.
        QCOMPARE(patched.size(), 3);
        QCOMPARE(patched.at(0).protocol, Protocol::http);
        QCOMPARE(patched.at(0).target, QStringLiteral("10.0.0.9"));
        QCOMPARE(patched.at(2).target, QStringLiteral("http://10.0.0.9:8080/keypress/Home"));
        // The TCP and UDP commands get a new protocol and target, the HTTP command gets neither: 2
        // changed, 1 unchanged.
        QTRY_COMPARE(overlayText(), QStringLiteral("Batch apply: 2 changed, 1 unchanged (no effective change for some "
                                                   "commands)."));
        closeAllSnackbars();
    }

    // Cancelling the confirmation must leave the commands alone and the page open for further
    // editing.
    void batchCancelAppliesNothing()
    {
        HttpEditorHost host;
        CustomCommandPage::Inputs inputs;
        inputs.batchCommands = threeCommandBatch();
        host.open(std::move(inputs));
        // An emptied field is an instruction to remove the value, different from a field left at
        // its marker. The dialog therefore lists it as "(clear)".
        host.clear(QStringLiteral("portField"));
        host.click(QStringLiteral("saveButton"));
        QTRY_VERIFY(host.confirmation());
        QCOMPARE(host.confirmation()->findChild<QLabel *>(QStringLiteral("batchConfirmLine"))->text(),
                 QStringLiteral("• Port (clear)"));
        QTest::mouseClick(host.confirmation()->findChild<QPushButton *>(QStringLiteral("batchConfirmCancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(!host.confirmation());
        QVERIFY(host.batches.isEmpty());
        QVERIFY(host.page->isVisible());
    }

    void looks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // Runs once per size. Each block has its own host, so the first page is gone before the second
    // one opens, and the layout outlives both.
    void looks()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        LayoutModel layout = commandEditorLayout();
        {
            HttpEditorHost host;
            CustomCommandPage::Inputs inputs = httpEditorInputs();
            inputs.command = layout.commands.at(2);
            inputs.layoutModel = &layout;
            host.open(std::move(inputs), size);
            host.typeLines(QStringLiteral("httpHeadersField"), QStringLiteral("Accept: application/json"));
            host.reveal(QStringLiteral("httpHeadersField"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_http_simple") + suffix);
            host.click(QStringLiteral("useAdvancedHttp"));
            host.reveal(QStringLiteral("syncFromRequest"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_http_advanced") + suffix);
        }
        {
            HttpEditorHost host;
            CustomCommandPage::Inputs inputs;
            inputs.layoutModel = &layout;
            inputs.batchCommands = threeCommandBatch();
            // Brings the batch to 33 commands, to show that form and dialog still fit at the
            // smaller size.
            for (int i = 0; i < 30; ++i)
                inputs.batchCommands << batchHttpCommand(QStringLiteral("k%1").arg(i), QStringLiteral("http://10.0.0.5/k"));
            host.open(std::move(inputs), size);
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_batch_form") + suffix);
            // The protocol comes first because choosing it can rebuild the form. The fields below
            // are then looked up in the rebuilt one.
            host.choose(QStringLiteral("protocolDropdown"), QStringLiteral("HTTP"));
            host.type(QStringLiteral("targetField"), QStringLiteral("10.0.0.9"));
            host.clear(QStringLiteral("portField"));
            host.type(QStringLiteral("httpRequestTimeoutField"), QStringLiteral("8000"));
            host.type(QStringLiteral("maxRedirectsField"), QStringLiteral("2"));
            host.choose(QStringLiteral("responseTypeDropdown"), QStringLiteral("Binary"));
            host.choose(QStringLiteral("httpMethodDropdown"), QStringLiteral("POST"));
            // Choosing "None" is an edit of its own and not the same as leaving the field at no
            // change, so it adds a line to the dialog.
            host.choose(QStringLiteral("httpReauthDropdown"), QStringLiteral("None"));
            host.click(QStringLiteral("followRedirects"));
            host.type(QStringLiteral("nameField"), QStringLiteral("Keys"));
            host.click(QStringLiteral("saveButton"));
            QTRY_VERIFY(host.confirmation());
            QDialog *dialog = host.confirmation();
            // The dialog can be found before it is shown, so its size is read only once it is
            // visible.
            QTRY_VERIFY(dialog->isVisible());
            QVERIFY(dialog->width() <= size.width() && dialog->height() <= size.height());
            // One line per edited field: protocol, target, port, timeout, redirect limit, response
            // type, method, login command, follow redirects and name make ten.
            QCOMPARE(dialog->findChildren<QLabel *>(QStringLiteral("batchConfirmLine")).size(), 10);
            saveScreenshot(dialog, QStringLiteral("command_editor_batch_confirm") + suffix);
            // Ends the dialog without applying, before the host and its page go out of scope.
            dialog->reject();
        }
    }
};

// Creates the QApplication before the tests run, which the theme call in initTestCase() relies on.
QTEST_MAIN(TestCommandEditorHttpBatch)
#include "tst_command_editor_http_batch.moc"
