// The command editor page driven through its widgets: new and edited
// commands of each protocol saved through onSave, the shared command of a
// button group with and without group sync, the variable chip, the hub and
// member dropdowns, and the looks of each protocol at both window sizes.
#include "core/layout/model/layout_model.h"
#include "support/command_editor_fixtures.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Drives one page for single commands and records its saves. The save callback points back to this
// object, so it must stay in place after open(). The page is declared last and is destroyed before
// the fields its callback writes to.
struct Host
{
    // The command from the latest save. Read it after waiting for the save count, because it is
    // empty until then.
    std::optional<LayoutCommand> saved;
    // Counted so that a test can tell one save from two and can assert that none took place.
    int saves = 0;
    std::unique_ptr<CustomCommandPage> page;

    // Takes the inputs by value and adds the callback and, if none are given, the device list.
    // open({}) therefore gives a page for a new command without a layout.
    void open(CustomCommandPage::Inputs inputs, QSize size = QSize(800, 600))
    {
        inputs.onSave = [this](const LayoutCommand &command) {
            saved = command;
            ++saves;
        };
        if (inputs.devices.isEmpty())
            inputs.devices = commandEditorDevices();
        page = std::make_unique<CustomCommandPage>(std::move(inputs));
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // The form after its pending rebuild, with the replaced widgets gone.
    void settle()
    {
        // Polls until the delayed rebuild is over and fails after a timeout. A page that keeps
        // rebuilding would show up here.
        QTRY_VERIFY(!page->rebuildPending());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null means that the form does not show this field now, which several tests assert. The
    // pointer holds only until the next rebuild.
    template <typename T>
    T *field(const QString &name)
    {
        settle();
        return page->formContent()->findChild<T *>(name);
    }

    // Overwrites the selected old text through key events, so the page sees the same edits as from
    // a user. It cannot empty a field, since an empty text sends no keys.
    void type(const QString &name, const QString &text)
    {
        auto *edit = field<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The payload is typed in its escaped form: "\\r" in the source is a backslash and the letter
    // r, two ordinary keys and not a Return.
    void typePayload(const QString &text)
    {
        auto *edit = field<QPlainTextEdit>(QStringLiteral("payloadField"));
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    void choose(const QString &name, const QString &itemText)
    {
        auto *combo = field<QComboBox>(name);
        QVERIFY2(combo, qPrintable(name));
        const int index = combo->findText(itemText);
        // findText() gives -1 for an unknown item. Without this check the combo box would silently
        // end up with no selection.
        QVERIFY2(index >= 0, qPrintable(itemText));
        combo->setCurrentIndex(index);
        // Changing the index in code does not emit activated(), so the signal a user's choice
        // would send is added here.
        emit combo->activated(index);
        settle();
    }

    // Looks through the whole page, since not every button has to be part of the form. The page is
    // settled on return, so errors and new fields can be read at once.
    void click(const QString &name)
    {
        settle();
        auto *button = page->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        // A check box takes clicks on its box and text only.
        const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        settle();
    }

    // Scrolls the form so that the named field shows, for the pictures.
    void reveal(const QString &name)
    {
        QWidget *widget = field<QWidget>(name);
        QVERIFY2(widget, qPrintable(name));
        page->findChild<QScrollArea *>(QStringLiteral("commandEditorScroll"))->ensureWidgetVisible(widget, 0, 200);
    }

    // Searches below the parent of the name field, so that field must be in the form. The texts
    // come in child order, and the expected lists rely on it.
    QStringList errors()
    {
        QStringList texts;
        for (QLabel *label : field<QWidget>(QStringLiteral("nameField"))->parentWidget()->findChildren<QLabel *>(
                 QStringLiteral("fieldError")))
            texts << label->text();
        return texts;
    }
};

} // namespace

// Every test opens its own page on a fresh layout copy, so writes to a button group in one test do
// not reach another.
class TestCommandEditorPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(*qApp); }

    // The test types no port, so the expected ones are what the form supplies. Numbers are wrapped
    // in qint64 because a value's type has to match its column exactly.
    void newCommandOfEachProtocol_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("port"); // -1: none
        QTest::addColumn<QString>("parameters");
        QTest::newRow("tcp") << "TCP" << "10.0.0.5" << qint64(23) << "none";
        QTest::newRow("http") << "HTTP" << "http://10.0.0.5/on" << qint64(-1) << "none";
        QTest::newRow("udp") << "UDP" << "10.0.0.5" << qint64(5000) << "none";
        QTest::newRow("remote") << "REMOTE" << "" << qint64(0)
                                << R"({"remoteKey":"powerOff","scope":"one","hubId":10})";
        QTest::newRow("wol") << "WOL" << "" << qint64(9) << R"({"mac":"AA:BB:CC:DD:EE:FF"})";
    }
    // Makes a command from an empty form, filling in just what the protocol needs, and checks the
    // values the form adds by itself.
    void newCommandOfEachProtocol()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, target);
        QFETCH(qint64, port);
        QFETCH(QString, parameters);
        LayoutModel layout = commandEditorLayout();
        Host host;
        CustomCommandPage::Inputs inputs;
        inputs.layoutModel = &layout;
        inputs.device = commandEditorDevices().last();
        host.open(std::move(inputs));
        QCOMPARE(host.page->title(), QStringLiteral("New Command"));
        host.type(QStringLiteral("nameField"), QStringLiteral("Made"));
        // The name is typed before this choice, so the check on the saved name also proves that it
        // survives the form's change of protocol.
        host.choose(QStringLiteral("protocolDropdown"), protocol);
        // The REMOTE and WOL rows have no target to type, so this step is skipped for them.
        if (!target.isEmpty())
            host.type(QStringLiteral("targetField"), target);
        // These two need a payload to be saved, while the HTTP row is saved without one.
        if (protocol == "TCP" || protocol == "UDP")
            host.typePayload(QStringLiteral("PWR ON\\r"));
        if (protocol == "WOL")
            host.type(QStringLiteral("wolMacField"), QStringLiteral("AA:BB:CC:DD:EE:FF"));
        host.click(QStringLiteral("saveButton"));
        QTRY_COMPARE(host.saves, 1);
        QCOMPARE(protocolName(host.saved->protocol).toUpper(), protocol);
        // Maps a missing port to the -1 of the table. A stored 0, as in the REMOTE row, stays
        // different from no port at all.
        QCOMPARE(host.saved->port.value_or(-1), port);
        QCOMPARE(host.saved->name, QStringLiteral("Made"));
        // No id is given anywhere, so the page has to make one for a new command.
        QVERIFY(!host.saved->id.isEmpty());
        // Compared as dumped text, so the order of the keys counts. The hub and the remote key in
        // the REMOTE row come from the page, because the test picks neither.
        QCOMPARE(host.saved->parameters ? QString::fromStdString(host.saved->parameters->dump()) : QStringLiteral("none"),
                 parameters);
        // The eight typed characters become seven: the backslash and the r are turned into one
        // carriage return.
        if (protocol == "TCP")
            QCOMPARE(host.saved->payloadString, std::optional<QString>(QStringLiteral("PWR ON\r")));
    }

    // An untouched new command must report its missing values together, keep the page open and not
    // call onSave.
    void fieldErrorsKeepThePageOpen()
    {
        Host host;
        host.open({});
        host.click(QStringLiteral("saveButton"));
        QCOMPARE(host.errors(), (QStringList{"Please enter a name", "Target IP or URL is required",
                                             "Please enter a payload"}));
        QCOMPARE(host.saves, 0);
        QVERIFY(host.page->isVisible());
    }

    void sharedCommandWritesTheGroupTemplate_data()
    {
        QTest::addColumn<bool>("syncGroup");
        QTest::newRow("group sync") << true;
        QTest::newRow("macro step copy") << false;
    }
    // Runs the same edit twice. With group sync the page edits the group's template, and without
    // it just this command's own copy.
    void sharedCommandWritesTheGroupTemplate()
    {
        QFETCH(bool, syncGroup);
        LayoutModel layout = commandEditorLayout();
        // A copy and not a reference, because the page writes into the layout through the pointer
        // it is given.
        const ButtonGroup before = layout.buttonGroups.first();
        Host host;
        CustomCommandPage::Inputs inputs;
        inputs.command = sharedTcpCommand();
        inputs.layoutModel = &layout;
        inputs.syncGroupTemplate = syncGroup;
        host.open(std::move(inputs));
        QCOMPARE(host.page->title(), QStringLiteral("Edit Command"));
        auto *payload = host.field<QPlainTextEdit>(QStringLiteral("payloadField"));
        // With sync the field shows the template and its placeholder. Without it the field shows
        // the command's own payload, in which the value 1 is already filled in.
        QCOMPARE(payload->toPlainText(),
                 syncGroup ? QStringLiteral("IN {{selectedValue}}\\r\\n") : QStringLiteral("IN 1\\r\\n"));
        // Drops the "\\r" from the text, so the result differs from both starting texts and an
        // edit that was lost would be noticed.
        host.typePayload(QStringLiteral("IN {{selectedValue}}\\n"));
        host.click(QStringLiteral("saveButton"));
        QTRY_COMPARE(host.saves, 1);
        QCOMPARE(host.saved->id, QStringLiteral("cmd-shared"));
        // The command itself gets the new payload in both rows. They differ only in whether the
        // group changes too.
        QCOMPARE(host.saved->payloadString, std::optional<QString>(QStringLiteral("IN {{selectedValue}}\n")));
        ButtonGroup expected = before;
        // The expected template changes just in the sync row. In the other one the group has to
        // stay as it was copied.
        if (syncGroup)
            expected.commandTemplate = QStringLiteral("IN {{selectedValue}}\n");
        QCOMPARE(layout.buttonGroups.first().commandTemplate, expected.commandTemplate);
        QCOMPARE(layout.buttonGroups.first().target, expected.target);
    }

    // The variable must go in where the cursor stands and not at the end, and the cursor must move
    // behind it.
    void insertVariableAtTheCursor()
    {
        LayoutModel layout = commandEditorLayout();
        Host host;
        CustomCommandPage::Inputs inputs;
        inputs.layoutModel = &layout;
        host.open(std::move(inputs));
        host.type(QStringLiteral("targetField"), QStringLiteral("http://h/x"));
        host.field<QLineEdit>(QStringLiteral("targetField"))->setCursorPosition(7);
        QVERIFY(!host.field<QPushButton>(QStringLiteral("insertVariableChip"))->icon().isNull());
        host.click(QStringLiteral("insertVariableChip"));
        QDialog *dialog = nullptr;
        // The assignment sits inside the condition so that the retries look the dialog up again
        // until it appears. The extra parentheses mark it as intended.
        QTRY_VERIFY((dialog = host.page->findChild<QDialog *>(QStringLiteral("targetVariableDialog"))));
        auto *picker = dialog->findChild<VariablePickerField *>();
        QVERIFY(picker);
        // Sends the picker's result directly, so the test does not depend on how its sheet is
        // operated.
        emit picker->chosen(QStringLiteral("room"));
        auto *target = host.field<QLineEdit>(QStringLiteral("targetField"));
        QCOMPARE(target->text(), QStringLiteral("http://{{var:room}}h/x"));
        // The inserted "{{var:room}}" has 12 characters, and 7 + 12 = 19 puts the cursor right
        // before the "h".
        QCOMPARE(target->cursorPosition(), 19);
        // The form data has to follow as well. Otherwise the field would show the variable and a
        // save would leave it out.
        QCOMPARE(host.page->form().target, QStringLiteral("http://{{var:room}}h/x"));
    }

    // Without a layout the page offers no variables to insert, so that chip is absent. The chip
    // for the selected value does not need a layout and stays.
    void noVariableChipWithoutALayout()
    {
        Host host;
        host.open({});
        QVERIFY(host.field<QPushButton>(QStringLiteral("selectedValueChip")));
        QVERIFY(!host.field<QPushButton>(QStringLiteral("insertVariableChip")));
    }

    // A member belongs to one hub. After a change of hub the old member id must not remain, or the
    // saved command would pair hub 11 with a member of hub 10.
    void hubChangeDropsAForeignMember()
    {
        Host host;
        CustomCommandPage::Inputs inputs;
        LayoutCommand command = LayoutCommand::custom("r1", "Mute", Protocol::remote, QString(), PayloadFormat::string,
                                                      std::nullopt, 0);
        command.parameters = Json{{"remoteKey", "mute"}, {"scope", "one"}, {"memberId", 22}, {"hubId", 10}};
        inputs.command = command;
        host.open(std::move(inputs));
        QCOMPARE(host.field<QComboBox>(QStringLiteral("remoteHubDropdown"))->currentText(), QStringLiteral("Living room"));
        QCOMPARE(host.field<QComboBox>(QStringLiteral("remoteMemberDropdown"))->currentText(), QStringLiteral("Streamer"));
        host.choose(QStringLiteral("remoteHubDropdown"), QStringLiteral("Hub #11"));
        // Checked in the form data and not just in the dropdown, because the dropdown could show
        // the default while the old id was still stored.
        QCOMPARE(host.page->form().remoteMemberId, std::optional<qint64>());
        auto *members = host.field<QComboBox>(QStringLiteral("remoteMemberDropdown"));
        QCOMPARE(members->currentText(), QStringLiteral("Hub default"));
        // The default entry plus the one member of the new hub. The members of hub 10 are gone
        // from the list.
        QCOMPARE(members->count(), 2);
        QCOMPARE(members->itemText(1), QStringLiteral("Bedroom TV"));
    }

    // The stored hub is not among the devices. The page must ask for a choice and refuse the save,
    // not keep the unknown id or take another hub unnoticed.
    void deletedHubRefusesToSave()
    {
        Host host;
        CustomCommandPage::Inputs inputs;
        LayoutCommand command = LayoutCommand::custom("r1", "Mute", Protocol::remote, QString(), PayloadFormat::string,
                                                      std::nullopt, 0);
        command.parameters = Json{{"remoteKey", "mute"}, {"hubId", kDeletedHub}};
        inputs.command = command;
        host.open(std::move(inputs));
        QCOMPARE(host.field<QComboBox>(QStringLiteral("remoteHubDropdown"))->currentText(), QStringLiteral("Select hub"));
        host.click(QStringLiteral("saveButton"));
        QCOMPARE(host.errors(), QStringList{"Remote Hub is required"});
        QCOMPARE(host.saves, 0);
    }

    void looks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // Each block opens its page in its own scope, so it is gone before the next one opens. The
    // shared layout is declared first and outlives them all.
    void looks()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        LayoutModel layout = commandEditorLayout();
        {
            Host host;
            CustomCommandPage::Inputs inputs;
            inputs.command = sharedTcpCommand();
            inputs.layoutModel = &layout;
            host.open(std::move(inputs), size);
            host.click(QStringLiteral("moreOptionsToggle"));
            // The field exists only after the options are unfolded, so finding it proves that the
            // toggle worked before the picture is taken.
            QVERIFY(host.field<QLineEdit>(QStringLiteral("readyPatternField")));
            host.reveal(QStringLiteral("readyPatternField"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_tcp_more_options") + suffix);
            host.click(QStringLiteral("useAdvancedTcp"));
            // The profile text must already hold the ready setting, which shows that advanced mode
            // starts from the simple values and not from an empty text.
            QVERIFY(host.field<QPlainTextEdit>(QStringLiteral("tcpProfileText"))->toPlainText().contains("\"ready\""));
            QVERIFY(host.field<QLineEdit>(QStringLiteral("strategySetInProfile")));
            host.reveal(QStringLiteral("tcpProfileText"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_tcp_advanced") + suffix);
        }
        {
            Host host;
            CustomCommandPage::Inputs inputs;
            inputs.command = layout.commands.at(2);
            inputs.layoutModel = &layout;
            host.open(std::move(inputs), size);
            // Pins the strategy shown for this stored command, so the picture cannot quietly show
            // some other choice.
            QCOMPARE(host.field<QComboBox>(QStringLiteral("connectionStrategyDropdown"))->currentText(),
                     QStringLiteral("HTTP Oneshot"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_http") + suffix);
        }
        {
            Host host;
            host.open({}, size);
            host.type(QStringLiteral("nameField"), QStringLiteral("Wake projector"));
            host.choose(QStringLiteral("protocolDropdown"), QStringLiteral("WOL"));
            // One fault per field: five groups where a MAC address has six, an octet of 300 above
            // the limit of 255, and a prefix of 33 above 32.
            host.type(QStringLiteral("wolMacField"), QStringLiteral("AA:BB:CC:DD:EE"));
            host.type(QStringLiteral("wolBindField"), QStringLiteral("192.168.1.300"));
            host.type(QStringLiteral("wolPrefixField"), QStringLiteral("33"));
            host.click(QStringLiteral("saveButton"));
            // The exact list also shows that WOL asks for neither a target nor a payload, though
            // both are empty.
            QCOMPARE(host.errors(), (QStringList{"Invalid MAC address (use colon, dash, or dot separator)",
                                                 "Bind must be a dotted IPv4 address", "Enter 0–32"}));
            host.reveal(QStringLiteral("wolPrefixField"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_wol_errors") + suffix);
        }
        {
            Host host;
            CustomCommandPage::Inputs inputs;
            LayoutCommand command = LayoutCommand::custom("r1", "Mute", Protocol::remote, QString(),
                                                          PayloadFormat::string, std::nullopt, 0);
            command.parameters = Json{{"remoteKey", "mute"}, {"scope", "one"}, {"memberId", 21}, {"hubId", 10}};
            inputs.command = command;
            host.open(std::move(inputs), size);
            host.reveal(QStringLiteral("remoteMemberDropdown"));
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_remote") + suffix);
        }
    }

    // Return in a text field must neither save nor close the page, while Escape closes it once
    // without saving.
    void escapeCancels()
    {
        Host host;
        host.open({});
        // Created before the first key, since a spy records only signals sent after it exists.
        QSignalSpy closed(host.page.get(), &CustomCommandPage::closed);
        host.field<QLineEdit>(QStringLiteral("nameField"))->setFocus();
        QTest::keyClick(host.field<QLineEdit>(QStringLiteral("nameField")), Qt::Key_Return);
        QCOMPARE(host.saves, 0);
        QCOMPARE(closed.count(), 0);
        QTest::keyClick(host.field<QLineEdit>(QStringLiteral("nameField")), Qt::Key_Escape);
        // Waits because the page may close with a delay. An exact count of 1 also catches a signal
        // that is sent twice.
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(host.saves, 0);
    }
};

// Sets up the QApplication that qApp in initTestCase() refers to, then runs the slots.
QTEST_MAIN(TestCommandEditorPage)
#include "tst_command_editor_page.moc"
