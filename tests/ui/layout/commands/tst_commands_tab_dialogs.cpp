// The Commands tab's dialogs: pasting JSON (the apply step's error shown, the
// dialog kept open for another try, cancel), reading and copying JSON, and
// the folder command generator (commands in row order with consecutive ids,
// no target line, no dialogCommand command to copy), with their pictures.
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_errors.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/command_json_dialogs.h"
#include "ui/layout/commands/generate_folder_commands_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The checks come before the click because a press on a missing or disabled button would prove
// nothing. A failed QVERIFY returns from this helper only: the failure is recorded, but the
// calling test goes on to its next line.
void pressButton(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Every command gets the same protocol, payload, address and port, so tests vary only id, name and
// folder. The generator test relies on port 4352 showing up where a target line gives no port of
// its own. A folderId of nullopt means the command is in no folder.
LayoutCommand dialogCommand(const QString &id, const QString &name, std::optional<QString> folderId)
{
    LayoutCommand command = LayoutCommand::custom(id, name, Protocol::tcp, QStringLiteral("PWR\\r"), PayloadFormat::string,
                                                  QStringLiteral("10.9.9.9"), 4352);
    command.folderId = std::move(folderId);
    return command;
}

// One run of the folder command generator over a layout: its dialog while
// it shows, and its answer once it has closed.
struct GeneratorRun
{
    LayoutCommandLibrary layout;
    CommandFolder folder;
    QString address;
    // Two levels of optional: the outer one stays empty until the dialog has answered, the inner
    // one is empty when it was cancelled. Tests wait on the outer level first, then look at the
    // inner one.
    std::optional<std::optional<GenerateFolderCommandsOutcome>> result;
    std::optional<QCoro::Task<>> task;

    // Fill in layout, folder and address before calling this. A QCoro task starts running at once,
    // so run() has already entered ask() with those fields when the dialog is looked up by object
    // name.
    QDialog *start(QWidget *window)
    {
        task.emplace(run(window));
        return test::shownWindow<QDialog>(QStringLiteral("generateFolderCommandsDialog"));
    }
    // The coroutine reads and writes the fields through this, so the struct must stay in place and
    // outlive the open dialog.
    QCoro::Task<> run(QWidget *window)
    {
        result = co_await GenerateFolderCommandsDialog::ask(window, address, folder, layout);
    }
};

} // namespace

// Each test opens a window, starts a coroutine that awaits one dialog, finds that dialog by object
// name and drives its child widgets. The QTRY_VERIFY waits run the event loop, which lets the
// awaiting coroutine resume and store its answer in a local that the test then checks.
class TestCommandsTabDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Waits until the window is really on screen, since the dialogs are opened for it and several
    // tests compare their size with the window's. The window stays in m_window until cleanup().
    void openWindow(QSize size)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private slots:
    void initTestCase() { applyTheme(*qApp); }
    // Runs after each test and each data row, also after a failed one, which may have left its
    // dialog open. Dialogs are rejected first, while the window they were opened for still exists.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
        m_window.reset();
    }

    // The first two texts are refused by parseCommandPasteJson. The third, "boom", makes the
    // test's own apply step throw, which shows that the message of any KelzoException reaches the
    // dialog unchanged.
    void pasteErrorThenRetry_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("error");
        QTest::newRow("not an object") << "[1]" << "JSON root must be an object";
        QTest::newRow("wrong envelope version") << "{\"kelzoCommand\": 2, \"command\": {}}"
                                                << "Unsupported kelzoCommand version: 2 (expected 1)";
        QTest::newRow("another failure") << "boom" << "the device is busy";
    }
    void pasteErrorThenRetry()
    {
        QFETCH(QString, first);
        QFETCH(QString, error);
        openWindow(QSize(800, 600));
        QStringList applied;
        QStringList errorsSeen;
        std::optional<bool> result;
        const QString description = QStringLiteral("Paste a command.");
        const QString title = QStringLiteral("Replace command from JSON");
        const PasteJsonDialog::ApplyStep apply = [&](QString text) -> QCoro::Task<void> {
            applied << text;
            auto *shown = test::shownWindow<QDialog>(QStringLiteral("pasteJsonDialog"))->findChild<QLabel *>("errorText");
            // A hidden label may still hold text, so only a visible one counts as an error on
            // show. Reading it at the start of the step records what the user would see while that
            // try runs.
            errorsSeen << (shown->isVisible() ? shown->text() : QString());
            if (text == QLatin1String("boom"))
                throw KelzoException(QStringLiteral("the device is busy"));
            // Only the throw matters here: bad text ends the step with an exception, good text
            // lets it finish, and the dialog then closes with true.
            parseCommandPasteJson(text);
            co_return;
        };
        // The lambda needs a name: a coroutine's captures live in the closure object, not in its
        // own frame, and they are used again after the dialog closes. Calling a temporary lambda
        // would leave them dangling.
        const auto run = [&]() -> QCoro::Task<> {
            result = co_await showPasteJsonDialog(m_window.get(), description, apply, title);
        };
        QCoro::Task<> task = run();
        auto *dialog = test::shownWindow<QDialog>(QStringLiteral("pasteJsonDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->width() <= 800 && dialog->height() <= 600);
        auto *box = dialog->findChild<QPlainTextEdit *>("jsonText");
        QCOMPARE(box->placeholderText(), QString("Paste JSON here"));
        box->setPlainText(first);
        pressButton(dialog->findChild<QPushButton *>("applyButton"));
        auto *shown = dialog->findChild<QLabel *>("errorText");
        // The apply step is itself a coroutine, so its error may only appear after a turn of the
        // event loop.
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->text(), error);
        QVERIFY(dialog->isVisible());
        QCOMPARE(box->toPlainText(), first);
        // Spaces in the row name become underscores, so "not an object" gives a picture name
        // ending in not_an_object.
        test::saveScreenshot(dialog, QStringLiteral("commands_tab_paste_error_") + QString(QTest::currentDataTag()).replace(' ', '_'));

        const QString good = encodeCommandEnvelope(dialogCommand("c1", "Power", std::nullopt));
        box->setPlainText(good);
        pressButton(dialog->findChild<QPushButton *>("applyButton"));
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        QCOMPARE(applied, (QStringList{first, good}));
        // The old message was cleared before the second try ran.
        QCOMPARE(errorsSeen, (QStringList{QString(), QString()}));
    }

    // The dialog does not filter empty input itself: Apply stays enabled on an empty box, the step
    // receives the empty string, and the error shown comes from the parser. The test checks that
    // there is a message, not its wording.
    void pasteEmptyGoesToTheCallback()
    {
        openWindow(QSize(1920, 1080));
        QStringList applied;
        const PasteJsonDialog::ApplyStep apply = [&](QString text) -> QCoro::Task<void> {
            applied << text;
            parseCommandPasteJson(text);
            co_return;
        };
        std::optional<bool> result;
        const QString description = QStringLiteral("Paste a kelzoCommandFolderBundle object.");
        const QString title = QStringLiteral("Paste folder JSON");
        const auto run = [&]() -> QCoro::Task<> {
            result = co_await showPasteJsonDialog(m_window.get(), description, apply, title);
        };
        QCoro::Task<> task = run();
        auto *dialog = test::shownWindow<QDialog>(QStringLiteral("pasteJsonDialog"));
        QVERIFY(dialog);
        pressButton(dialog->findChild<QPushButton *>("applyButton"));
        QTRY_VERIFY(dialog->findChild<QLabel *>("errorText")->isVisible());
        QCOMPARE(applied, QStringList{QString()});
        QVERIFY(!dialog->findChild<QLabel *>("errorText")->text().isEmpty());
        test::saveScreenshot(dialog, QStringLiteral("commands_tab_paste_1920"));
        // The task ends before the test does.
        dialog->reject();
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
    }

    void pasteCancelled_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("dismissed") << true;
    }
    void pasteCancelled()
    {
        QFETCH(bool, escape);
        openWindow(QSize(800, 600));
        int calls = 0;
        std::optional<bool> result;
        const QString description;
        const QString title = QStringLiteral("Paste");
        const PasteJsonDialog::ApplyStep apply = [&](QString) -> QCoro::Task<void> {
            ++calls;
            co_return;
        };
        const auto run = [&]() -> QCoro::Task<> {
            result = co_await showPasteJsonDialog(m_window.get(), description, apply, title);
        };
        QCoro::Task<> task = run();
        auto *dialog = test::shownWindow<QDialog>(QStringLiteral("pasteJsonDialog"));
        QVERIFY(dialog);
        // With text in the box, a count of zero calls shows that closing the dialog drops the
        // input instead of applying it.
        dialog->findChild<QPlainTextEdit *>("jsonText")->setPlainText("{}");
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            pressButton(dialog->findChild<QPushButton *>("cancelButton"));
        // A value in result means the dialog has closed; false inside it means nothing was
        // applied.
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
        QCOMPARE(calls, 0);
    }

    void readonlyCopiesTheWholeText_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void readonlyCopiesTheWholeText()
    {
        QFETCH(QSize, size);
        openWindow(size);
        const QString json = encodeCommandEnvelope(dialogCommand("c1", "Power on", "f1"));
        // This dialog gives no answer to store, so a flag set after the co_await marks that it has
        // closed.
        bool closed = false;
        const QString title = QStringLiteral("Command JSON: Power on");
        const auto run = [&]() -> QCoro::Task<> {
            co_await showReadonlyJsonDialog(m_window.get(), json, title);
            closed = true;
        };
        QCoro::Task<> task = run();
        auto *dialog = test::shownWindow<QDialog>(QStringLiteral("readonlyJsonDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->width() <= size.width() && dialog->height() <= size.height());
        auto *box = dialog->findChild<QPlainTextEdit *>("readonlyJsonField");
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->toPlainText(), json);
        // Only part selected: "Copy" still takes it all.
        QTextCursor part = box->textCursor();
        // The first call sets anchor and cursor to 2, the second moves only the cursor to 9, which
        // selects seven characters.
        part.setPosition(2);
        part.setPosition(9, QTextCursor::KeepAnchor);
        box->setTextCursor(part);
        pressButton(dialog->findChild<QPushButton *>("copyJsonButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), json);
        QVERIFY(dialog->findChild<QLabel *>("jsonCopiedMessage")->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>("jsonCopiedMessage")->text(), QString("Copied to clipboard"));
        pressButton(dialog->findChild<QPushButton *>("selectAllJsonButton"));
        // Lengths are compared because selectedText() returns a paragraph separator character in
        // place of each line break. The swap is one for one, so the sizes match while the strings
        // may not.
        QCOMPARE(box->textCursor().selectedText().size(), json.size());
        test::saveScreenshot(dialog, QStringLiteral("commands_tab_json_view_") + QTest::currentDataTag());
        pressButton(dialog->findChild<QPushButton *>("closeJsonButton"));
        QTRY_VERIFY(closed);
    }

    void generatorMakesCommandsInRowOrder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void generatorMakesCommandsInRowOrder()
    {
        QFETCH(QSize, size);
        openWindow(size);
        GeneratorRun generator;
        generator.layout.commandFolders = {{"f1", "Receivers"}};
        // By alphabet "Alpha" would come before "zulu", yet the list is expected to start with
        // "zulu", the command from the generator's own folder. "Alpha" is in no folder at all and
        // still gets the "(other folder)" suffix.
        generator.layout.commands = {dialogCommand("a", "zulu", "f1"), dialogCommand("b", "Alpha", std::nullopt)};
        generator.folder = {QStringLiteral("f1"), QStringLiteral("Receivers")};
        generator.address = QStringLiteral("10.0.0.2");
        QDialog *dialog = generator.start(m_window.get());
        QVERIFY(dialog);
        QVERIFY(dialog->width() <= size.width() && dialog->height() <= size.height());
        QCOMPARE(dialog->findChild<QLabel *>("generatorTitle")->text(), QString("Generate commands — Receivers"));
        auto *kind = dialog->findChild<QComboBox *>("templateKindChoice");
        kind->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by
        // the user, so the test emits it by hand. The same goes for the source list below.
        Q_EMIT kind->activated(2);
        auto *source = dialog->findChild<QComboBox *>("sourceCommandChoice");
        QVERIFY(source->isVisible());
        QCOMPARE(source->itemText(0), QString("zulu"));
        QCOMPARE(source->itemText(1), QString("Alpha (other folder)"));
        source->setCurrentIndex(1);
        Q_EMIT source->activated(1);
        auto *pattern = dialog->findChild<QLineEdit *>("namePatternField");
        QCOMPARE(pattern->text(), QString("{{ip}}"));
        pattern->setText(QStringLiteral("Receiver {{index}} — {{name}}"));
        // Six lines make three rows: the comment and the blank line are skipped and take no index,
        // so Lobby on the second line is number 1. Its fields are name, address and port,
        // separated by tabs.
        dialog->findChild<QPlainTextEdit *>("targetsField")
            ->setPlainText(QStringLiteral("# lobby\nLobby\t10.0.0.7\t5000\n\n[fe80::1]:80\nfe80::1\n"));
        test::saveScreenshot(dialog, QStringLiteral("commands_tab_generator_") + QTest::currentDataTag());
        pressButton(dialog->findChild<QPushButton *>("generateButton"));
        QTRY_VERIFY(generator.result.has_value());
        QVERIFY(generator.result->has_value());
        const QList<LayoutCommand> &commands = (*generator.result)->commands;
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands[0].name, QString("Receiver 1 — Lobby"));
        // This row has no name, so the pattern yields "Receiver 2 — " and the trailing space is
        // trimmed.
        QCOMPARE(commands[1].name, QString("Receiver 2 —"));
        QCOMPARE(commands[0].target, std::optional<QString>("10.0.0.7"));
        QCOMPARE(commands[0].port, std::optional<qint64>(5000));
        QCOMPARE(commands[1].target, std::optional<QString>("[fe80::1]"));
        QCOMPARE(commands[1].port, std::optional<qint64>(80));
        // Without brackets the whole text is the address, so its last "1" is not taken as a port
        // and the port falls back to 4352 from the source command.
        QCOMPARE(commands[2].target, std::optional<QString>("fe80::1"));
        QCOMPARE(commands[2].port, std::optional<qint64>(4352));
        // If the first id is 100, the others must be 101 and 102. The check at i = 0 also proves
        // that the id is a plain decimal number, as toLongLong() returns 0 for anything else.
        const qint64 base = commands[0].id.toLongLong();
        for (qsizetype i = 0; i < commands.size(); ++i) {
            QCOMPARE(commands[i].id, QString::number(base + i));
            // The new commands go into the generator's folder, although their source is in none,
            // while the payload is taken over from that source.
            QCOMPARE(commands[i].folderId, std::optional<QString>("f1"));
            QCOMPARE(commands[i].payloadString, generator.layout.commands[1].payloadString);
        }
    }

    // The layout is left without commands, so the copying template has nothing to offer. The same
    // dialog is taken through both refusals and then to a successful run, which shows that neither
    // one blocks it for good.
    void generatorNeedsTargetsAndASource()
    {
        openWindow(QSize(800, 600));
        GeneratorRun generator;
        generator.folder = {QStringLiteral("f1"), QStringLiteral("Empty")};
        QDialog *dialog = generator.start(m_window.get());
        QVERIFY(dialog);
        auto *generate = dialog->findChild<QPushButton *>("generateButton");
        dialog->findChild<QPlainTextEdit *>("targetsField")->setPlainText(QStringLiteral("# only a comment\n\n"));
        pressButton(generate);
        auto *message = dialog->findChild<QLabel *>("generatorMessage");
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QString("Add at least one target line."));
        QVERIFY(dialog->isVisible());
        auto *kind = dialog->findChild<QComboBox *>("templateKindChoice");
        kind->setCurrentIndex(2);
        Q_EMIT kind->activated(2);
        QVERIFY(dialog->findChild<QLabel *>("noSourceCommand")->isVisible());
        // The block belongs to the chosen template kind: switching to index 1, which needs no
        // source command, enables the button again.
        QVERIFY(!generate->isEnabled());
        kind->setCurrentIndex(1);
        Q_EMIT kind->activated(1);
        QVERIFY(generate->isEnabled());
        dialog->findChild<QPlainTextEdit *>("targetsField")->setPlainText(QStringLiteral("10.0.0.9"));
        pressButton(generate);
        QTRY_VERIFY(generator.result.has_value());
        const LayoutCommand &made = (*generator.result)->commands.first();
        QCOMPARE(made.target, std::optional<QString>("10.0.0.9"));
        QCOMPARE(made.protocol, Protocol::http);
        QCOMPARE(made.httpMethod, std::optional<HttpMethod>(HttpMethod::get));
    }

    void generatorCancelled()
    {
        openWindow(QSize(800, 600));
        GeneratorRun generator;
        generator.folder = {QStringLiteral("f1"), QStringLiteral("F")};
        QDialog *dialog = generator.start(m_window.get());
        QVERIFY(dialog);
        // The target is valid, so the empty answer can only come from the cancel.
        dialog->findChild<QPlainTextEdit *>("targetsField")->setPlainText(QStringLiteral("10.0.0.9"));
        pressButton(dialog->findChild<QPushButton *>("cancelButton"));
        QTRY_VERIFY(generator.result.has_value());
        QVERIFY(!generator.result->has_value());
    }
};

// The .moc include has to follow because the Q_OBJECT class is declared in this .cpp file and not
// in a header.
QTEST_MAIN(TestCommandsTabDialogs)
#include "tst_commands_tab_dialogs.moc"
