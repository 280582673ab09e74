// The Commands tab's operations on a layout with folders, custom commands
// and one library command: each menu entry and header button makes one edit
// of the open layout document (one notice) as the tab promises; the JSON
// replacements refuse what does not fit and keep folders in place; the
// batch chooser; deletion with the selection; pictures of the menus and
// dialogs at both window sizes.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/commands/command_folder_actions.h"
#include "ui/layout/commands/command_library_actions.h"
#include "ui/layout/commands/command_library_header.h"
#include "ui/layout/commands/command_library_page.h"
#include "ui/layout/commands/command_row.h"
#include "ui/layout/commands/command_section.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/kits/paste_json_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::waitTask;

namespace {

// The record is inserted and read back under this id, so both places in openTab() must use the
// same one.
constexpr qint64 kActionsDeviceId = 43;

// Builds a custom TCP command whose payload follows from its id, for example "CMD c1". Passing
// nullopt as the folder makes the command uncategorized.
LayoutCommand actionsCommand(const QString &id, const QString &name, std::optional<QString> folderId)
{
    LayoutCommand command = LayoutCommand::custom(id, name, Protocol::tcp, QStringLiteral("CMD ") + id,
                                                  PayloadFormat::string, QStringLiteral("10.0.0.5"), 23);
    command.folderId = std::move(folderId);
    return command;
}

// Projectors (Power on, Power off), Audio (Mute), Spare (none), Lobby chime
// uncategorized, two pages; the device's library adds "Power On".
QString actionsLayout()
{
    LayoutModel layout = LayoutModel::empty();
    layout.pages = {std::make_shared<OperationPage>("p1", "Main"), std::make_shared<OperationPage>("p2", "Stage")};
    layout.commandFolders = {{"f1", "Projectors"}, {"f2", "Audio"}, {"f3", "Spare"}};
    layout.commands = {actionsCommand("c1", "Power on", "f1"), actionsCommand("c2", "Power off", "f1"),
                       actionsCommand("c3", "Mute", "f2"), actionsCommand("c5", "Lobby chime", std::nullopt)};
    // One flat list holds the order of folders and commands, marked "f:" and "c:". The cases count
    // on these positions: c:c1 is at index 1, c:c3 at 4 and c:c5 last at 6. The library command
    // has no entry until an operation stores it.
    layout.commandOrder = {"f:f1", "c:c1", "c:c2", "f:f2", "c:c3", "f:f3", "c:c5"};
    return toJsonText(layout.toJson());
}

// Folds three outcomes into one string that data rows can hold: the folder's id, "-" for a stored
// command without a folder, and "gone" for an id the layout does not contain. A library command
// that was never stored also gives "gone", even though the tab lists it.
QString actionsFolderKey(const LayoutModel &layout, const QString &commandId)
{
    for (const LayoutCommand &command : layout.commands)
        if (command.id == commandId)
            return command.folderId.value_or(QStringLiteral("-"));
    return QStringLiteral("gone");
}

// Entries are found by their data, not by their visible text. Separators have to be skipped: their
// data reads as an empty string, which is also the value of "No folder" in the move menu, so a
// search for "" could otherwise return a separator.
QAction *actionsEntry(QMenu *menu, const QString &value)
{
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->data().toString() == value)
            return action;
    return nullptr;
}

// Sends a real mouse click to the middle of the widget, after checking that it exists and is
// enabled. A failing QVERIFY here returns only from this helper: the case is marked as failed, but
// its caller goes on.
void actionsTap(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// A case calls openTab() first, which builds the fixture, device and page anew, then works through
// menus and dialogs and compares layout() with what it expects. m_changes counts the document's
// change notices since opening, so an exact count shows that an operation was a single edit, or
// none at all. Nothing is carried from one case or data row to the next, because cleanup() drops
// it all.
class TestCommandsTabActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicePageFixture> m_fixture;
    // Owns the page as its child widget, so resetting it destroys the page too.
    std::unique_ptr<QWidget> m_host;
    // A QPointer because m_host owns the page: it turns null by itself when the host is destroyed.
    QPointer<CommandLibraryPage> m_page;
    // Listens to the changed signal of the page's own document, so it has to be made anew for each
    // opened page.
    std::unique_ptr<QSignalSpy> m_changes;

    // Stores a device with the given layout, shows its Commands tab at the given size and waits
    // until it is loaded. It returns null if the window is not exposed or the loading does not
    // end, which is why the cases wrap the call in QVERIFY before using any other helper.
    CommandLibraryPage *openTab(const QString &layoutText = actionsLayout(), QSize size = QSize(800, 600))
    {
        m_fixture = std::make_unique<DevicePageFixture>(size);
        DeviceItem record = test::layoutRecord(kActionsDeviceId, "Commands", layoutText);
        waitTask(m_fixture->devices().insertDevice(record));
        auto device = std::make_shared<Device>(m_fixture->context());
        // The item is read back from storage instead of reusing the record, so the tab works on
        // what was really saved.
        device->item = m_fixture->stored(kActionsDeviceId);
        // This entry of the device's TCP library becomes the command with id "tcp_Power On". Its
        // name differs from the custom "Power on" only in one capital letter, so a mix-up of the
        // two would show.
        device->tcp = Json{{"Power On", "PWR1"}};
        m_host = std::make_unique<QWidget>();
        m_host->resize(size);
        auto *column = new QVBoxLayout(m_host.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new CommandLibraryPage(m_fixture->context(), device, nullptr, m_host.get());
        column->addWidget(m_page);
        m_host->show();
        if (!QTest::qWaitForWindowExposed(m_host.get()) || !QTest::qWaitFor([this] { return !m_page->isLoading(); }))
            return nullptr;
        // Opens the folders, so that the rows of the commands inside them can be reached through
        // row() and clicked.
        m_page->onListAndUiMenuSelection(QStringLiteral("folders_expand"));
        // Created last, after loading and expanding, so that the count starts at zero for the
        // operation under test.
        m_changes = std::make_unique<QSignalSpy>(m_page->document().get(), &LayoutDocument::changed);
        return m_page;
    }

    // Refers to the layout inside the open document, so a case sees an edit at once, without a
    // save or a reload.
    const LayoutModel &layout() const { return m_page->document()->layout(); }

    // The page hands out guarded pointers, so a row deleted meanwhile is null and must be passed
    // over. The result is null too if no row shows the command.
    CommandRow *row(const QString &commandId) const
    {
        for (const QPointer<CommandRow> &each : m_page->rows())
            if (each && each->commandId() == commandId)
                return each;
        return nullptr;
    }

    // Sections are matched by their visible title, so a case has to pass the name as displayed,
    // such as "Projectors (copy)" after a duplication.
    CommandSection *section(const QString &title) const
    {
        for (CommandSection *each : m_page->sections())
            if (each->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text() == title)
                return each;
        return nullptr;
    }

    // The button is named by the caller because a row has two menus, commandMoreMenu and
    // commandMoveMenu. The lookup after click() works only if the menu is shown without blocking,
    // so that click() returns while it is open.
    QMenu *openRowMenu(const QString &commandId, const QString &button)
    {
        CommandRow *target = row(commandId);
        if (!target)
            return nullptr;
        target->findChild<QToolButton *>(button)->click();
        return test::shownWindow<QMenu>();
    }

    // Looks for the menu by object name as well; the button that opens it has the same name but is
    // a different type of widget.
    QMenu *openFolderMenu(const QString &title)
    {
        CommandSection *target = section(title);
        if (!target)
            return nullptr;
        target->findChild<QToolButton *>(QStringLiteral("folderActionsMenu"))->click();
        return test::shownWindow<QMenu>(QStringLiteral("folderActionsMenu"));
    }

    // Triggers the menu's entry and gives the dialog it opens, if named.
    QDialog *choose(QMenu *menu, const QString &value, const QString &dialog = QString())
    {
        // Null means a missing menu, a missing entry or simply that no dialog was named. Callers
        // that name none therefore ignore the result and let the change count tell whether the
        // entry worked.
        if (!menu)
            return nullptr;
        QAction *action = actionsEntry(menu, value);
        if (!action)
            return nullptr;
        action->trigger();
        // Triggering an action from code does not close its menu, so it is closed here. An open
        // popup would otherwise keep catching the clicks meant for the dialog.
        menu->close();
        return dialog.isEmpty() ? nullptr : test::shownWindow<QDialog>(dialog);
    }

    void select(const QStringList &ids)
    {
        // Selection mode is turned on only when it is off, so a second call adds to the boxes
        // already ticked.
        if (!m_page->model().selectionMode())
            m_page->setSelectionMode(true);
        for (const QString &id : ids)
            row(id)->selectBox()->setChecked(true);
    }

    QString picture(QWidget *widget, const QString &name) { return test::saveScreenshot(widget, name); }

private slots:
    void cleanup()
    {
        // Runs after each case and each data row. The spy goes first, then the host with the page,
        // and the fixture last, because the page was built on the fixture's context.
        m_changes.reset();
        m_host.reset();
        m_fixture.reset();
    }

    // The two rows differ in where the copy lands. The copy of c1 stays in folder f1, right behind
    // the original; the library command has no place in the stored order, so its copy goes
    // uncategorized behind the last entry, c:c5.
    void duplicateCommand_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("after");
        QTest::newRow("custom, right after it in its folder") << "c1" << "Power on (copy)" << "f1" << "c:c1";
        QTest::newRow("library command becomes custom") << "tcp_Power On" << "Power On (copy)" << "-" << "c:c5";
    }
    void duplicateCommand()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, after);
        QVERIFY(openTab());
        choose(openRowMenu(source, "commandMoreMenu"), "duplicate");
        QTRY_COMPARE(m_changes->size(), 1);
        // A new command is appended to the list of commands whatever its place in the tab, so
        // last() finds it. Where it shows is checked through commandOrder below.
        const LayoutCommand &copy = layout().commands.last();
        QCOMPARE(copy.name, name);
        QVERIFY(copy.type == CommandType::custom);
        QCOMPARE(copy.folderId.value_or("-"), folder);
        // The entry just before the copy must be the one named in the row. For c1, which is at
        // index 1, that puts the copy at index 2.
        const qsizetype at = layout().commandOrder.indexOf("c:" + copy.id);
        QCOMPARE(layout().commandOrder.at(at - 1), after);
        // The copy exists only in the open document so far; duplicating does not save it.
        QVERIFY(m_page->document()->isDirty());
        QTRY_VERIFY(test::shownMessages(m_page).contains("Command duplicated"));
        // The copy is the tab's own: it can be edited and deleted; the source stays.
        QTRY_VERIFY(row(copy.id));
        QVERIFY(row(copy.id)->findChild<QToolButton *>("commandEditButton"));
        QVERIFY(row(copy.id)->findChild<QToolButton *>("commandDeleteButton"));
        QVERIFY(row(source));
    }

    void moreMenuOffersReplaceForCustomOnly()
    {
        QVERIFY(openTab());
        QMenu *menu = openRowMenu("tcp_Power On", "commandMoreMenu");
        QVERIFY(menu);
        // A library command can be shown as JSON but not replaced, since replacing would have to
        // change an entry that the layout does not own.
        QVERIFY(actionsEntry(menu, "json"));
        QVERIFY(!actionsEntry(menu, "pasteJson"));
        menu->close();
        menu = openRowMenu("c1", "commandMoreMenu");
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"Duplicate command", "View / copy JSON", "Replace from JSON"}));
        menu->close();
    }

    void moveMenu()
    {
        QVERIFY(openTab());
        QMenu *menu = openRowMenu("c1", "commandMoveMenu");
        QVERIFY(menu);
        QStringList entries;
        QString checked;
        for (QAction *action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
            // The current folder is marked by a label inside the entry's own widget, not by the
            // action's checked state, so the mark has to be looked for in defaultWidget().
            if (auto *widget = qobject_cast<QWidgetAction *>(action);
                widget && widget->defaultWidget()->findChild<QLabel *>("folderMenuCheck"))
                checked = action->text();
        }
        QCOMPARE(entries, (QStringList{"No folder", "|", "Projectors", "Audio", "Spare"}));
        QCOMPARE(checked, QString("Projectors"));
        picture(menu, "commands_tab_move_menu");
        choose(menu, "f2");
        QTRY_COMPARE(m_changes->size(), 1);
        QCOMPARE(actionsFolderKey(layout(), "c1"), QString("f2"));
        // The empty value is the entry "No folder". It clears the folder, and actionsFolderKey()
        // then gives "-" for a command that is still stored.
        choose(openRowMenu("c1", "commandMoveMenu"), "");
        QTRY_COMPARE(m_changes->size(), 2);
        QCOMPARE(actionsFolderKey(layout(), "c1"), QString("-"));
        // A library command moved is stored, with its entry at the end.
        choose(openRowMenu("tcp_Power On", "commandMoveMenu"), "f3");
        QTRY_COMPARE(m_changes->size(), 3);
        // Before this move the same call would have given "gone", as the layout held no copy of
        // the library command. Giving it a folder is what makes the layout store it.
        QCOMPARE(actionsFolderKey(layout(), "tcp_Power On"), QString("f3"));
        QCOMPARE(layout().commandOrder.last(), QString("c:tcp_Power On"));
    }

    // The "cancel" row expects no notice and an untouched layout. The number of changes also
    // serves as a flag in the checks that follow.
    void deleteCommand_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("changes");
        QTest::newRow("delete") << "confirmButton" << 1;
        QTest::newRow("cancel") << "cancelButton" << 0;
    }
    void deleteCommand()
    {
        QFETCH(QString, button);
        QFETCH(int, changes);
        QVERIFY(openTab());
        actionsTap(row("c2")->findChild<QToolButton *>("commandDeleteButton"));
        QDialog *dialog = test::shownWindow<QDialog>("deleteCommandDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("questionText")->text(),
                 QString("Are you sure you want to delete \"Power off\"?"));
        test::click(dialog, button);
        // The dialog must have closed before the count is compared. In the "cancel" row a count of
        // 0 would match at once, even while an edit was still to come.
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(m_changes->size(), changes);
        QCOMPARE(actionsFolderKey(layout(), "c2"), changes ? QString("gone") : QString("f1"));
        QCOMPARE(layout().commandOrder.contains("c:c2"), changes == 0);
    }

    void replaceCommandFromJson()
    {
        QVERIFY(openTab());
        choose(openRowMenu("c1", "commandMoreMenu"), "pasteJson");
        auto *paste = test::shownWindow<PasteJsonDialog>();
        QVERIFY(paste);
        // The id "zz" does not belong to the command whose menu was used. The envelope is refused
        // as a whole: the dialog stays open with the reason, and the layout is unchanged.
        LayoutCommand other = actionsCommand("zz", "Other", "f2");
        paste->textBox()->setPlainText(encodeCommandEnvelope(other));
        actionsTap(paste->applyButton());
        QTRY_VERIFY(paste->errorLabel()->isVisible());
        QCOMPARE(paste->errorLabel()->text(), QString("JSON command id \"zz\" must match \"c1\""));
        QCOMPARE(m_changes->size(), 0);
        QCOMPARE(layout().commands.first().name, QString("Power on"));
        // The same id applies; the folder stays the command's own.
        LayoutCommand same = actionsCommand("c1", "Projector on", "f2");
        // Pasted into the same dialog after the refusal, so an error must not block a second
        // attempt. The envelope names folder f2, yet the command has to stay in f1 and at index 1
        // of the order.
        paste->textBox()->setPlainText(encodeCommandEnvelope(same));
        actionsTap(paste->applyButton());
        QTRY_VERIFY(!paste->isVisible());
        // Compared without waiting: by the time the dialog is hidden, the edit must already have
        // been made, and made once.
        QCOMPARE(m_changes->size(), 1);
        QCOMPARE(layout().commands.first().name, QString("Projector on"));
        QCOMPARE(actionsFolderKey(layout(), "c1"), QString("f1"));
        QCOMPARE(layout().commandOrder.indexOf("c:c1"), 1);
    }

    void folderMenuEntries_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void folderMenuEntries()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(actionsLayout(), size));
        QMenu *menu = openFolderMenu("Projectors");
        QVERIFY(menu);
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("|") : action->data().toString());
        // Compares the entries' values, with "|" for a separator. The other cases choose by these
        // values, so a renamed value breaks them as well.
        QCOMPARE(entries, (QStringList{"edit", "duplicate", "insertLayout", "generateFromTemplate", "copyJson", "pasteJson",
                                       "|", "rename", "|", "delete", "deleteWithCommands"}));
        picture(m_host.get(), QStringLiteral("commands_tab_folder_menu_") + QTest::currentDataTag());
        // The menu is a window of its own, so it is also pictured separately from the tab it
        // belongs to.
        picture(menu, QStringLiteral("commands_tab_folder_menu_alone_") + QTest::currentDataTag());
        menu->close();
    }

    // Both rows remove f:f1 from the order. In the first, c:c1 and c:c2 keep their places and so
    // move to the front, ahead of any folder entry; in the second, they go together with the
    // folder.
    void deleteFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("c1");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("commands become uncategorized")
            << "delete" << "Delete folder \"Projectors\"? Commands in this folder will become uncategorized." << "-"
            << QStringList{"c:c1", "c:c2", "f:f2", "c:c3", "f:f3", "c:c5"};
        QTest::newRow("with its commands")
            << "deleteWithCommands" << "Delete folder \"Projectors\" and all commands in it? This cannot be undone."
            << "gone" << QStringList{"f:f2", "c:c3", "f:f3", "c:c5"};
    }
    void deleteFolder()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, c1);
        QFETCH(QStringList, order);
        QVERIFY(openTab());
        // One selected command is inside the folder to be deleted and one outside it, so the check
        // at the end can tell a pruned selection from one that was cleared or left alone.
        select({"c1", "c3"});
        QDialog *dialog = choose(openFolderMenu("Projectors"), value, "deleteFolderDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("questionText")->text(), text);
        test::click(dialog, "confirmButton");
        QTRY_COMPARE(m_changes->size(), 1);
        QCOMPARE(layout().commandFolders.size(), 2);
        QCOMPARE(actionsFolderKey(layout(), "c1"), c1);
        QCOMPARE(layout().commandOrder, order);
        // The removed commands leave the selection; the others stay in it.
        QCOMPARE(m_page->model().selectedCommandIds(), c1 == "gone" ? QStringList{"c3"} : (QStringList{"c1", "c3"}));
    }

    // A rename refuses a name made of blanks and trims any other, so "  Sound " is stored as
    // "Sound". The folder keeps its id and its place in the list.
    void renameFolder()
    {
        QVERIFY(openTab());
        QDialog *dialog = choose(openFolderMenu("Audio"), "rename", "renameFolderDialog");
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>("folderNameField");
        QCOMPARE(field->text(), QString("Audio"));
        // Blanks do nothing and keep the dialog open.
        test::retype(field, "   ");
        test::click(dialog, "confirmButton");
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_changes->size(), 0);
        test::retype(field, "  Sound ");
        // Return in the field must confirm just as the button does, and by itself cause the one
        // change.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_changes->size(), 1);
        QCOMPARE(layout().commandFolders.at(1), (CommandFolder{"f2", "Sound"}));
    }

    void addFolders()
    {
        QVERIFY(openTab());
        // The first round leaves the name empty. Unlike a rename, a new folder then takes the
        // suggested name "New Folder" and is still created.
        for (const QString &typed : {QString(), QStringLiteral("Lights")}) {
            actionsTap(m_page->findChild<QPushButton *>("newFolderButton"));
            QDialog *dialog = test::shownWindow<QDialog>("newFolderDialog");
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>("folderNameField");
            QCOMPARE(field->text(), QString("New Folder"));
            // The field gets the focus only once the dialog is active, so this is awaited before
            // typing.
            QTRY_VERIFY(field->hasFocus());
            test::retype(field, typed);
            test::click(dialog, "confirmButton");
            // The old dialog must be gone before the next round, or the search by name could find
            // it again instead of the new one.
            QTRY_VERIFY(!dialog->isVisible());
        }
        QTRY_COMPARE(m_changes->size(), 2);
        const QList<CommandFolder> &folders = layout().commandFolders;
        // The layout starts with three folders, so the two new ones are at indices 3 and 4, in the
        // order they were made.
        QCOMPARE(folders.at(3).name, QString("New Folder"));
        QCOMPARE(folders.at(4).name, QString("Lights"));
        // Made one right after the other, the two never share an id.
        QVERIFY(folders.at(3).id != folders.at(4).id);
        QCOMPARE(layout().commandOrder.last(), "f:" + folders.at(4).id);
        // A new folder is shown open, even though the folders were expanded before it existed.
        QVERIFY(section("Lights")->isOpen());
    }

    void duplicateFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("copies");
        QTest::newRow("two commands") << "Projectors" << "Folder duplicated with 2 command(s)" << 2;
        QTest::newRow("empty") << "Spare" << "Folder duplicated (empty)" << 0;
    }
    void duplicateFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(int, copies);
        QVERIFY(openTab());
        choose(openFolderMenu(folder), "duplicate");
        QTRY_COMPARE(m_changes->size(), 1);
        QTRY_VERIFY(test::shownMessages(m_page).contains(message));
        const CommandFolder copy = layout().commandFolders.last();
        QCOMPARE(copy.name, folder + " (copy)");
        const QStringList &order = layout().commandOrder;
        // Finds the original by its place in the layout: "Spare" is the third folder, "Projectors"
        // the first.
        const CommandFolder source = layout().commandFolders.at(folder == "Spare" ? 2 : 0);
        // The copy's entry goes right behind the source folder's own entry, ahead of the source's
        // commands. For "Projectors" the order becomes f:f1, the copy at index 1, its two commands
        // at 2 and 3, and only then c:c1. So the flat order alone does not tell which folder a
        // command belongs to; its folderId does.
        QCOMPARE(order.indexOf("f:" + copy.id), order.indexOf("f:" + source.id) + 1);
        QSet<QString> ids;
        for (qsizetype k = 0; k < copies; ++k) {
            // The copies are the last entries of the command list. With four commands before and
            // two copies, k runs over indices 4 and 5.
            const LayoutCommand &each = layout().commands.at(layout().commands.size() - copies + k);
            QCOMPARE(each.folderId, std::optional<QString>(copy.id));
            QCOMPARE(order.at(order.indexOf("f:" + copy.id) + 1 + k), "c:" + each.id);
            ids.insert(each.id);
        }
        // The set drops duplicates, so its size equals the number of copies only if all their ids
        // differ. For the empty folder the loop does not run and both sides are 0.
        QCOMPARE(ids.size(), copies);
        QVERIFY(section(folder + " (copy)")->isOpen());
    }

    void deleteSelected_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    void deleteSelected()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(actionsLayout(), size));
        // Ticked in a different order than the tab shows, and with a library command among them.
        // The question still lists the names in the tab's order: "Power on, Mute, Power On".
        select({"c3", "c1", "tcp_Power On"});
        actionsTap(m_page->findChild<QPushButton *>("deleteSelectedButton"));
        QDialog *dialog = test::shownWindow<QDialog>("deleteSelectedDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("questionText")->text(),
                 QString("Delete 3 selected command(s)?\n\nPower on, Mute, Power On\n\nThis only removes commands (not "
                         "folders)."));
        picture(dialog->window(), QStringLiteral("commands_tab_delete_selected_") + QTest::currentDataTag());
        test::click(dialog, "confirmButton");
        // Deleting several commands is one edit with one notice, not one for each command.
        QTRY_COMPARE(m_changes->size(), 1);
        QCOMPARE(actionsFolderKey(layout(), "c1"), QString("gone"));
        QCOMPARE(actionsFolderKey(layout(), "c3"), QString("gone"));
        QVERIFY(!layout().commandOrder.contains("c:c3"));
        QVERIFY(m_page->model().selectedCommandIds().isEmpty());
        QTRY_VERIFY(test::shownMessages(m_page).contains("Deleted 3 selected command(s)"));
        // The library command has no stored copy to remove: it stays listed.
        QVERIFY(m_page->model().contents().command("tcp_Power On"));
    }

    void moveSelected_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800") << QSize(800, 600);
        QTest::newRow("1920") << QSize(1920, 1080);
    }
    // Moves three commands at once, of which c5 has no folder to begin with. It still counts in
    // the title, the question and the final message, which all say 3.
    void moveSelected()
    {
        QFETCH(QSize, size);
        QVERIFY(openTab(actionsLayout(), size));
        select({"c1", "c3", "c5"});
        actionsTap(m_page->findChild<QPushButton *>("moveSelectedButton"));
        QDialog *dialog = test::shownWindow<QDialog>("moveCommandsDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Move 3 command(s) to…"));
        auto *list = dialog->findChild<QListWidget *>("moveTargetList");
        // Three folders plus the entry for no folder, which comes first.
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(0)->text(), QString("No folder (uncategorized)"));
        picture(dialog->window(), QStringLiteral("commands_tab_move_selected_") + QTest::currentDataTag());
        // Item views take mouse events on their viewport, so the click goes there, at the middle
        // of the first row. That click alone leads to the question; the list is not confirmed with
        // a separate button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QDialog *confirm = test::shownWindow<QDialog>("confirmMoveDialog");
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel *>("questionText")->text(), QString("Move 3 command(s) to \"uncategorized\"?"));
        test::click(confirm, "confirmButton");
        QTRY_COMPARE(m_changes->size(), 1);
        for (const QString id : {"c1", "c3", "c5"})
            QCOMPARE(actionsFolderKey(layout(), id), QString("-"));
        QVERIFY(m_page->model().selectedCommandIds().isEmpty());
        QTRY_VERIFY(test::shownMessages(m_page).contains("Moved 3 command(s) to \"uncategorized\""));
    }

    // The chooser opens with all commands of the folder ticked (2/2). Its edit button needs at
    // least one: it is disabled at 0/2 and comes back at 1/2.
    void batchChooser()
    {
        QVERIFY(openTab());
        QDialog *dialog = choose(openFolderMenu("Projectors"), "edit", "batchEditChooserDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Batch edit: Projectors"));
        auto *count = dialog->findChild<QLabel *>("batchChooserCount");
        auto *edit = dialog->findChild<QPushButton *>("editSelectedButton");
        QCOMPARE(count->text(), QString("Choose commands to open in the batch editor (2/2)."));
        test::click(dialog, "clearAllButton");
        QVERIFY(!edit->isEnabled());
        QCOMPARE(count->text(), QString("Choose commands to open in the batch editor (0/2)."));
        const QList<QCheckBox *> rows = dialog->findChildren<QCheckBox *>("batchChooserRow");
        QCOMPARE(rows.size(), 2);
        rows.at(1)->click();
        QVERIFY(edit->isEnabled());
        QCOMPARE(count->text(), QString("Choose commands to open in the batch editor (1/2)."));
        test::click(dialog, "editSelectedButton");
        QTRY_VERIFY(m_page->actions()->editor());
        QVERIFY(m_page->actions()->editor()->isBatchMode());
        // Opening the batch editor is not an edit; the layout changes only when something is saved
        // from it.
        QCOMPARE(m_changes->size(), 0);
    }

    void editKeepsTheFolder()
    {
        QVERIFY(openTab());
        actionsTap(row("c3")->findChild<QToolButton *>("commandEditButton"));
        QTRY_VERIFY(m_page->actions()->editor());
        CustomCommandPage *editor = m_page->actions()->editor();
        QCOMPARE(editor->form().name, QString("Mute"));
        // Saved without touching a field, which still counts as one edit. The editor must write
        // back the folder f2 and leave c:c3 at index 4 of the order, as a save that rebuilt the
        // command from its visible fields could lose both.
        editor->save();
        QTRY_COMPARE(m_changes->size(), 1);
        QCOMPARE(actionsFolderKey(layout(), "c3"), QString("f2"));
        QCOMPARE(layout().commandOrder.indexOf("c:c3"), 4);
    }

    void replaceFolderKeepsItsPlace()
    {
        QVERIFY(openTab());
        QDialog *question = choose(openFolderMenu("Projectors"), "pasteJson", "replaceFolderQuestion");
        QVERIFY(question);
        // Only the start of the question is compared; it must name the folder and the number of
        // commands about to be lost.
        QVERIFY(question->findChild<QLabel *>("questionText")->text().startsWith(
            "This removes all 2 command(s) in \"Projectors\" and replaces them"));
        test::click(question, "confirmButton");
        auto *paste = test::shownWindow<PasteJsonDialog>();
        QVERIFY(paste);
        // A bundle of another folder with one command.
        LayoutCommandLibrary other;
        // The bundle has its own folder id and name, so the checks can tell which side wins: "f1"
        // and "Projectors" stay, and of the bundle only the command is taken, with its folder
        // changed from fx to f1.
        other.commandFolders = {{"fx", "Elsewhere"}};
        other.commands = {actionsCommand("n1", "Screen down", "fx")};
        other.commandOrder = {"f:fx", "c:n1"};
        paste->textBox()->setPlainText(encodeFolderBundle(other, other.commandFolders.first()));
        actionsTap(paste->applyButton());
        QTRY_VERIFY(!paste->isVisible());
        // Removing the two old commands and adding the new one is a single edit, so a listener
        // never sees the folder half replaced.
        QCOMPARE(m_changes->size(), 1);
        QCOMPARE(layout().commandFolders.first(), (CommandFolder{"f1", "Projectors"}));
        QCOMPARE(layout().commandOrder.first(), QString("f:f1"));
        QCOMPARE(actionsFolderKey(layout(), "c1"), QString("gone"));
        QCOMPARE(actionsFolderKey(layout(), "n1"), QString("f1"));
    }

    // With nothing selected the button stays enabled, as actionsTap() checks, and answers with a
    // hint on how to select instead of changing the layout.
    void insertWithoutSelectionShowsTheHint()
    {
        QVERIFY(openTab());
        actionsTap(m_page->findChild<QPushButton *>("insertOnLayoutButton"));
        QTRY_VERIFY(test::shownMessages(m_page).contains(
            "Select one or more commands (click Select, then use the checkboxes next to folders or commands). Or use a "
            "folder’s ⋮ menu → Insert folder on layout."));
        QCOMPARE(m_changes->size(), 0);
    }

    void insertFolderWithFilterHidingAll()
    {
        QVERIFY(openTab());
        // "mute" matches c3 in Audio but neither of the commands in Projectors, so inserting that
        // folder finds nothing. The filter therefore limits the operation too, not just the
        // display.
        QTest::keyClicks(m_page->header()->filterField(), "mute");
        // The folder no longer shows; its menu entry runs from the operations.
        m_page->folderActions()->onFolderChoice("f1", "insertLayout");
        QTRY_VERIFY(test::shownMessages(m_page).contains("No commands in folder \"Projectors\" matching the current filter."));
        QCOMPARE(m_changes->size(), 0);
    }
};

QTEST_MAIN(TestCommandsTabActions)
#include "tst_commands_tab_actions.moc"
