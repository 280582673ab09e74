// The state behind the Commands tab's list: the section selection box and
// what a click on it does, selection mode, "Select all (filtered)", the open
// states kept across a new gathering, and the View menu's values.
#include "ui/layout/commands/command_list_model.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// `folderId` decides the section: a folder's id puts the command there, and std::nullopt leaves it
// uncategorized. Target and port stay unset, as no test here looks at them.
LayoutCommand modelCommand(const QString &id, const QString &name, std::optional<QString> folderId)
{
    LayoutCommand made = LayoutCommand::custom(id, name, Protocol::tcp, QStringLiteral("x"), PayloadFormat::string,
                                               std::nullopt, std::nullopt);
    made.folderId = std::move(folderId);
    return made;
}

// Three commands in "f1", one in "f2" and one without a folder. "Power" occurs in the names of a,
// b and d, thus across both folders, which the filter tests rely on.
LayoutCommandLibrary modelLibrary()
{
    LayoutCommandLibrary layout;
    layout.commandFolders = {{"f1", "One"}, {"f2", "Two"}};
    layout.commands = {modelCommand("a", "Power on", "f1"), modelCommand("b", "Power off", "f1"), modelCommand("c", "Mute", "f1"),
                       modelCommand("d", "Power cycle", "f2"), modelCommand("e", "Chime", std::nullopt)};
    return layout;
}

// Turns the model's command pointers into ids, so that a whole list can be compared at once, order
// included.
QStringList modelIds(const QList<const LayoutCommand *> &commands)
{
    QStringList result;
    for (const LayoutCommand *each : commands)
        result << each->id;
    return result;
}

} // namespace

// Each test fills a model of its own from modelLibrary(), so the tests share no state and can run
// in any order.
class TestCommandsTabModel : public QObject
{
    Q_OBJECT

private slots:
    // `state` is a Qt::CheckState kept as an int. The click selects the section only when nothing
    // in it is selected; a partly selected section is cleared, not completed.
    void sectionBox_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("afterClick");
        QTest::newRow("none selected") << QStringList{} << int(Qt::Unchecked) << QStringList{"a", "b", "c"};
        QTest::newRow("some selected") << QStringList{"b"} << int(Qt::PartiallyChecked) << QStringList{};
        QTest::newRow("all selected") << QStringList{"c", "a", "b"} << int(Qt::Checked) << QStringList{};
        // "d" belongs to the other folder. It neither counts for the box of "f1" nor is dropped by
        // the click on it, while "a" is.
        QTest::newRow("others stay") << QStringList{"d", "a"} << int(Qt::PartiallyChecked) << QStringList{"d"};
    }
    void sectionBox()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, state);
        QFETCH(QStringList, afterClick);
        CommandListModel model;
        model.setContents(CommandListContents({}, modelLibrary()));
        model.setSelectionMode(true);
        for (const QString &id : selected)
            model.setSelected(id, true);
        const QList<const LayoutCommand *> shown = model.contents().commandsForFolder("f1");
        QCOMPARE(int(model.sectionCheckState(shown)), state);
        model.toggleSectionSelection(shown);
        QCOMPARE(model.selectedCommandIds(), afterClick);
    }

    // Follows one selection through three steps: taken from a filter, kept when the filter
    // changes, and emptied when selection mode ends.
    void selectAllFilteredAndModeOff()
    {
        CommandListModel model;
        model.setContents(CommandListContents({}, modelLibrary()));
        model.setSelectionMode(true);
        // "Chime" does not pass the filter set next. It is missing from the expected ids, so
        // selecting all filtered commands replaces the earlier selection instead of adding to it.
        model.setSelected("e", true);
        // Blanks around the text and its case are ignored, so this finds the same as "power".
        model.setFilterText(QStringLiteral("  POWER "));
        model.selectAllFilteredCommands();
        // Every section counts, open or closed.
        QCOMPARE(model.selectedCommandIds(), (QStringList{"a", "b", "d"}));
        // Hidden by the filter, still selected.
        model.setFilterText(QStringLiteral("cycle"));
        QCOMPARE(model.selectedCommandIds().size(), 3);
        model.setSelectionMode(false);
        QVERIFY(model.selectedCommandIds().isEmpty());
    }

    // Sections and detail blocks must keep their open state when the contents are gathered again,
    // bound to the folder or command and not to a position in the list.
    void openStatesFollowTheFolders()
    {
        CommandListModel model;
        LayoutCommandLibrary layout = modelLibrary();
        model.setContents(CommandListContents({}, layout));
        QList<CommandListModel::Section> sections = model.sections();
        QCOMPARE(sections.size(), 3);
        for (const CommandListModel::Section &each : sections)
            QVERIFY(!model.isOpen(each));
        model.setOpen(sections[1], true);
        // Details only count as open in the full view mode, so it is set before toggling them.
        model.setViewMode(CommandListViewMode::full);
        model.toggleDetails("d");
        layout.commandFolders << CommandFolder{"f3", "Three"};
        // Removes "e", the only command without a folder. Its section goes while the new folder's
        // arrives, so the count stays three although the last section is another one, which must
        // start closed.
        layout.commands.removeLast();
        model.setContents(CommandListContents({}, layout));
        sections = model.sections();
        QCOMPARE(sections.size(), 3);
        QVERIFY(model.isOpen(sections[1]));
        QVERIFY(!model.isOpen(sections[2]));
        QVERIFY(model.detailsOpen("d"));
        // Now the last command is "d", whose details were open. That state must go along with the
        // command.
        layout.commands.removeLast();
        model.setContents(CommandListContents({}, layout));
        QVERIFY(!model.detailsOpen("d"));
    }

    // `changed` is the expected return value. Expanding the details takes effect only in the full
    // mode, expanding the folders works in compact mode as well, and an unknown value is refused.
    void menuValues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("allDetails");
        QTest::addColumn<bool>("foldersOpen");
        QTest::newRow("details expand in compact") << int(CommandListViewMode::compact) << "details_expand" << false << false << false;
        QTest::newRow("details expand in summary") << int(CommandListViewMode::summary) << "details_expand" << false << false << false;
        QTest::newRow("details expand in details") << int(CommandListViewMode::full) << "details_expand" << true << true << false;
        QTest::newRow("folders expand") << int(CommandListViewMode::compact) << "folders_expand" << true << false << true;
        QTest::newRow("unknown value") << int(CommandListViewMode::full) << "something" << false << false << false;
    }
    void menuValues()
    {
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(bool, changed);
        QFETCH(bool, allDetails);
        QFETCH(bool, foldersOpen);
        CommandListModel model;
        model.setContents(CommandListContents({}, modelLibrary()));
        model.setViewMode(CommandListViewMode(mode));
        QCOMPARE(model.onListAndUiMenuSelection(value), changed);
        for (const LayoutCommand *each : model.contents().orderedCommands())
            QCOMPARE(model.detailsOpen(each->id), allDetails);
        for (const CommandListModel::Section &each : model.sections())
            QCOMPARE(model.isOpen(each), foldersOpen);
        // None of these values may switch the view mode as a side effect.
        QCOMPARE(int(model.viewMode()), mode);
    }

    // A section keeps two lists: `commands` with everything in the folder, and `shown` with what
    // passes the filter. Sections without a match are left out.
    void sectionsWithFilter()
    {
        CommandListModel model;
        model.setContents(CommandListContents({}, modelLibrary()));
        model.setFilterText(QStringLiteral("mute"));
        const QList<CommandListModel::Section> sections = model.sections();
        QCOMPARE(sections.size(), 1);
        QCOMPARE(modelIds(sections[0].commands), (QStringList{"a", "b", "c"}));
        QCOMPARE(modelIds(sections[0].shown), QStringList{"c"});
        model.setFilterText(QStringLiteral("nothing"));
        QVERIFY(model.sections().isEmpty());
    }
};

// These tests create no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestCommandsTabModel)
#include "tst_commands_tab_model.moc"
