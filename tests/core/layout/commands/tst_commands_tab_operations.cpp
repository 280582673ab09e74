// The Commands tab's changes to a command library without widgets (names of
// copies, copies placed after their sources, folder removal with and without
// its commands) and what the insert dialogs read from their fields (grid
// shape and preview, type summary, field and dropdown checks, insert ids).
#include "core/layout/commands/command_library_edits.h"
#include "core/layout/kits/insert_commands_rules.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

using CellType = InsertCommandCellType;

LayoutCommand opsCommand(const QString &id, std::optional<QString> folderId)
{
    LayoutCommand command = LayoutCommand::custom(id, QStringLiteral("Cmd ") + id, Protocol::tcp, QStringLiteral("X"),
                                                  PayloadFormat::string, std::nullopt, std::nullopt);
    command.folderId = std::move(folderId);
    return command;
}

// The starting point of the editing tests. In commandOrder "f:" marks a folder and "c:" a command;
// "d" has no entry on purpose, for the cases where a source is missing from the order. A change
// here shifts the expected lists of several slots.
LayoutCommandLibrary opsLibrary()
{
    LayoutCommandLibrary library;
    library.commandFolders = {{"f1", "One"}, {"f2", "Two"}};
    library.commands = {opsCommand("a", QStringLiteral("f1")), opsCommand("b", QStringLiteral("f1")),
                        opsCommand("c", QStringLiteral("f2")), opsCommand("d", std::nullopt)};
    library.commandOrder = {"f:f1", "c:a", "c:b", "f:f2", "c:c"};
    return library;
}

// Writes a command as id@folder, with "-" for no folder: "a@f1", "d@-". One comparison thus covers
// which commands are left, their stored order and their folders.
QStringList opsIds(const LayoutCommandLibrary &library)
{
    QStringList ids;
    for (const LayoutCommand &command : library.commands)
        ids << command.id + QStringLiteral("@") + command.folderId.value_or(QStringLiteral("-"));
    return ids;
}

} // namespace

// The grid and type tables use these types as columns, which need a meta-type. The CellType alias
// used further down names the same type as the full name here.
Q_DECLARE_METATYPE(kelzo::layout::GridAxisMode)
Q_DECLARE_METATYPE(QList<kelzo::layout::InsertCommandCellType>)

class TestCommandsTabOperations : public QObject
{
    Q_OBJECT

private slots:
    void duplicateName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("command") << "Lamp" << false << "Lamp (copy)";
        QTest::newRow("blanks around") << "  Lamp " << false << "Lamp (copy)";
        // The suffix is not added twice, so a copy of a copy is offered the same name; the names
        // are not made unique.
        QTest::newRow("already a copy") << "Lamp (copy)" << false << "Lamp (copy)";
        // A name of blanks is replaced by a word that depends on the isFolder flag: Command here,
        // Folder in the next row.
        QTest::newRow("blank command") << "   " << false << "Command (copy)";
        QTest::newRow("blank folder") << "" << true << "Folder (copy)";
        QTest::newRow("folder") << "Projectors" << true << "Projectors (copy)";
    }
    void duplicateName()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(QString, expected);
        QCOMPARE(suggestDuplicateName(name, isFolder), expected);
    }

    // Copying a library command is how it becomes an editable stored one: type and id change,
    // while payload, parameters and folder carry over. A third argument replaces the folder.
    void cloneIsCustomAndKeepsFolderUnlessGiven()
    {
        LayoutCommand library = LayoutCommand::device("tcp_Power", "Power", "Power");
        library.folderId = QStringLiteral("f1");
        library.parameters = Json{{"mac", "aa"}};
        const LayoutCommand copy = cloneCommandAsNewCustom(library, QStringLiteral("n1"));
        QCOMPARE(copy.id, QString("n1"));
        QCOMPARE(copy.name, QString("Power (copy)"));
        QVERIFY(copy.type == CommandType::custom);
        QCOMPARE(copy.folderId, std::optional<QString>("f1"));
        QCOMPARE(copy.payload, library.payload);
        QVERIFY(copy.parameters == library.parameters);
        QCOMPARE(cloneCommandAsNewCustom(library, QStringLiteral("n2"), QStringLiteral("f9")).folderId,
                 std::optional<QString>("f9"));
    }

    void upsertReplacesInPlaceOrAppends()
    {
        LayoutCommandLibrary library = opsLibrary();
        LayoutCommand edited = opsCommand("b", QStringLiteral("f2"));
        edited.name = QStringLiteral("Edited");
        upsertLayoutCommand(library, edited);
        // "b" stays at index 1, so an edit doesn't move the command in the stored list.
        QCOMPARE(library.commands.at(1).name, QString("Edited"));
        // The order is left alone even though the edit moved "b" to f2.
        QCOMPARE(library.commandOrder, (QStringList{"f:f1", "c:a", "c:b", "f:f2", "c:c"}));
        // "d" has no entry yet: a stored copy of it keeps its place, a new one gets one.
        upsertLayoutCommand(library, opsCommand("e", std::nullopt));
        QCOMPARE(library.commands.last().id, QString("e"));
        QCOMPARE(library.commandOrder.last(), QString("c:e"));
        // The second call finds "e" and replaces it, so its entry must not be added again.
        upsertLayoutCommand(library, opsCommand("e", QStringLiteral("f1")));
        QCOMPARE(library.commandOrder.count("c:e"), 1);
    }

    void copyGoesRightAfterItsSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("source listed") << "a" << QStringList{"f:f1", "c:a", "c:n", "c:b", "f:f2", "c:c"};
        // With no entry of the source to go by, the copy's entry goes to the end.
        QTest::newRow("source without entry") << "d" << QStringList{"f:f1", "c:a", "c:b", "f:f2", "c:c", "c:n"};
    }
    void copyGoesRightAfterItsSource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, order);
        LayoutCommandLibrary library = opsLibrary();
        // An entry of the new id left over from earlier is not kept twice.
        library.commandOrder.append(QStringLiteral("c:n"));
        // The old "c:n" at the end has to go before the new one is placed: five entries and the
        // copy make six, with "c:n" right behind "c:a".
        insertCommandCopy(library, source, opsCommand("n", std::nullopt));
        QCOMPARE(library.commandOrder, order);
        // In the stored list the copy goes last; its place beside the source exists in the display
        // order alone.
        QCOMPARE(library.commands.last().id, QString("n"));
    }

    void deleteFolder_data()
    {
        QTest::addColumn<bool>("withCommands");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("removed");
        // The commands stay with their entries and lose the folder, just "f:f1" leaves the order,
        // and the returned list of removed ids is empty.
        QTest::newRow("commands become uncategorized")
            << false << QStringList{"a@-", "b@-", "c@f2", "d@-"} << QStringList{"c:a", "c:b", "f:f2", "c:c"} << QStringList{};
        // Commands a and b go along with their entries, and their ids are returned in stored order
        // so that the caller knows what went.
        QTest::newRow("with its commands")
            << true << QStringList{"c@f2", "d@-"} << QStringList{"f:f2", "c:c"} << QStringList{"a", "b"};
    }
    void deleteFolder()
    {
        QFETCH(bool, withCommands);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, order);
        QFETCH(QStringList, removed);
        LayoutCommandLibrary library = opsLibrary();
        // Two folders that share the id go together.
        library.commandFolders.append(CommandFolder{"f1", "Twin"});
        // The slot has the same name as the function it tests and hides it inside the class, so
        // the call needs the layout:: in front.
        QCOMPARE(layout::deleteFolder(library, QStringLiteral("f1"), withCommands), removed);
        QCOMPARE(library.commandFolders, (QList<CommandFolder>{{"f2", "Two"}}));
        QCOMPARE(opsIds(library), commands);
        QCOMPARE(library.commandOrder, order);
    }

    void folderCopy_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("order");
        // The new folder and its commands go in as one block right behind the source folder's own
        // entry, and so before the entries of the source's commands a and b.
        QTest::newRow("after the source folder")
            << "f1" << QStringList{"f:f1", "f:n", "c:n0", "c:n1", "c:a", "c:b", "f:f2", "c:c"};
        // The library has no f3 and no entry for it, so the whole block is added at the end.
        QTest::newRow("source without entry")
            << "f3" << QStringList{"f:f1", "c:a", "c:b", "f:f2", "c:c", "f:n", "c:n0", "c:n1"};
    }
    void folderCopy()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, order);
        LayoutCommandLibrary library = opsLibrary();
        insertFolderCopy(library, source, {"n", "One (copy)"},
                         {opsCommand("n0", QStringLiteral("n")), opsCommand("n1", QStringLiteral("n"))});
        QCOMPARE(library.commandOrder, order);
        QCOMPARE(library.commandFolders.last(), (CommandFolder{"n", "One (copy)"}));
        // Skips the four commands a to d that were there before; the copies follow them in the
        // order given.
        QCOMPARE(opsIds(library).mid(4), (QStringList{"n0@n", "n1@n"}));
    }

    void deleteSelectedText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("names");
        QTest::newRow("one") << 1 << "N1";
        QTest::newRow("six") << 6 << "N1, N2, N3, N4, N5, N6";
        // Six names are shown at most: exactly six stay whole, while eight give the first six and
        // "...". The number in the question still counts the full selection.
        QTest::newRow("eight") << 8 << "N1, N2, N3, N4, N5, N6, ...";
    }
    void deleteSelectedText()
    {
        QFETCH(int, count);
        QFETCH(QString, names);
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << QStringLiteral("N%1").arg(i);
        QCOMPARE(deleteSelectedCommandsText(list), QStringLiteral("Delete %1 selected command(s)?\n\n").arg(count) + names
                                                       + QStringLiteral("\n\nThis only removes commands (not folders)."));
    }

    void grid_data()
    {
        QTest::addColumn<int>("commands");
        QTest::addColumn<QString>("count");
        QTest::addColumn<GridAxisMode>("mode");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("preview");
        // The preview names rows before columns, the other way round from CommandGridShape, which
        // holds columns first: {10, 1} reads "1 × 10".
        QTest::newRow("ten in one row") << 10 << "10" << GridAxisMode::fixedColumns << 10 << 1 << "Grid: 1 × 10 (10 commands)";
        // Blanks around the number are ignored. Ten commands in four columns need three rows, 10 /
        // 4 rounded up; of the 12 slots two stay empty.
        QTest::newRow("ten by four columns") << 10 << " 4 " << GridAxisMode::fixedColumns << 4 << 3
                                             << "Grid: 3 × 4 (10 commands) (2 empty slots at end)";
        // With the rows fixed the columns are worked out instead: 5 / 4 rounded up is 2, and 8
        // slots less 5 commands leave 3.
        QTest::newRow("five by four rows") << 5 << "4" << GridAxisMode::fixedRows << 2 << 4
                                           << "Grid: 4 × 2 (5 commands) (3 empty slots at end)";
        // A single empty slot takes the singular.
        QTest::newRow("one empty slot") << 3 << "2" << GridAxisMode::fixedColumns << 2 << 2
                                        << "Grid: 2 × 2 (3 commands) (1 empty slot at end)";
        // A count that is zero or can't be read gives an empty grid instead of a division by zero,
        // while the line still names the number of commands.
        QTest::newRow("count zero") << 10 << "0" << GridAxisMode::fixedColumns << 0 << 0 << "Grid: 0 × 0 (10 commands)";
        QTest::newRow("not a number") << 10 << "four" << GridAxisMode::fixedRows << 0 << 0 << "Grid: 0 × 0 (10 commands)";
        // The prefix is understood, so this is a count of 2. Four commands fill the 2 by 2 grid,
        // and the note about empty slots is left out.
        QTest::newRow("hex count") << 4 << "0x2" << GridAxisMode::fixedColumns << 2 << 2 << "Grid: 2 × 2 (4 commands)";
        QTest::newRow("no commands") << 0 << "4" << GridAxisMode::fixedColumns << 0 << 0 << "Grid: 0 × 0 (0 commands)";
    }
    void grid()
    {
        QFETCH(int, commands);
        QFETCH(QString, count);
        QFETCH(GridAxisMode, mode);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, preview);
        const CommandGridShape shape = computeCommandGrid(commands, count, mode);
        QCOMPARE(shape, (CommandGridShape{columns, rows}));
        QCOMPARE(commandGridPreviewLine(shape, commands), preview);
    }

    void typeSummary_data()
    {
        QTest::addColumn<QList<CellType>>("types");
        QTest::addColumn<QString>("summary");
        // The types are counted and listed in a fixed order, button, toggle, dropdown, dropdown
        // with label, whatever order they come in. Types that don't occur are left out.
        QTest::newRow("in offered order") << QList<CellType>{CellType::dropdown, CellType::button, CellType::button,
                                                             CellType::button}
                                          << "3× Button, 1× Dropdown";
        QTest::newRow("all four") << QList<CellType>{CellType::dropdownWithLabel, CellType::toggle, CellType::dropdown,
                                                     CellType::button}
                                  << "1× Button, 1× Toggle, 1× Dropdown, 1× Dropdown + label";
        QTest::newRow("none") << QList<CellType>{} << "";
    }
    void typeSummary()
    {
        QFETCH(QList<CellType>, types);
        QFETCH(QString, summary);
        QCOMPARE(summarizeCellTypes(types), summary);
    }

    void fieldChecks_data()
    {
        // Both lists follow the same order: count, width, height, horizontal and vertical spacing.
        // An empty error text means that the field passes.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("errors");
        const QString none;
        QTest::newRow("defaults pass") << QStringList{"4", "100", "50", "10", "10"} << QStringList{none, none, none, none, none};
        // Sizes and spacing may have decimals, and a spacing of zero is fine, whereas a width or
        // height of zero is refused two rows further down.
        QTest::newRow("decimals and zero spacing")
            << QStringList{" 2 ", "80.5", "40.25", "0", "0.0"} << QStringList{none, none, none, none, none};
        QTest::newRow("count zero") << QStringList{"0", "100", "50", "10", "10"}
                                    << QStringList{"Enter an integer ≥ 1", none, none, none, none};
        // A count with decimals is refused, not rounded.
        QTest::newRow("count not whole") << QStringList{"2.5", "100", "50", "10", "10"}
                                         << QStringList{"Enter an integer ≥ 1", none, none, none, none};
        // Both bad fields are reported at once, so the check doesn't stop at the first error.
        QTest::newRow("width not a number") << QStringList{"4", "wide", "0", "10", "10"}
                                            << QStringList{none, "> 0", "> 0", none, none};
        // "inf" can be read as a number and is not below zero, so it takes a check of its own to
        // refuse it.
        QTest::newRow("negative and endless spacing")
            << QStringList{"4", "100", "50", "-1", "inf"} << QStringList{none, none, none, "≥ 0", "≥ 0"};
    }
    void fieldChecks()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, errors);
        const InsertFieldErrors found = checkInsertFields({texts.at(0), texts.at(1), texts.at(2), texts.at(3), texts.at(4)});
        // Unset errors become empty texts here, which is how the table writes them.
        const QStringList got{found.count.value_or(QString()), found.width.value_or(QString()),
                              found.height.value_or(QString()), found.horizontalSpacing.value_or(QString()),
                              found.verticalSpacing.value_or(QString())};
        QCOMPARE(got, errors);
        // any() must agree with the single fields: true as soon as one of them has an error, false
        // for a row without one.
        QCOMPARE(found.any(), std::any_of(errors.cbegin(), errors.cend(), [](const QString &e) { return !e.isEmpty(); }));
    }

    void dropdownChecks_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("readOptions");
        QTest::addColumn<QString>("readLabels");
        QTest::addColumn<QString>("readInitial");
        // The blank option is dropped, and with no initial value given the first option left is
        // taken. "none" stands for labels that are not set, which differs from a list of empty
        // ones.
        QTest::newRow("blank option dropped") << "A| |B" << "" << "" << "" << QStringList{"A", "B"} << "none" << "A";
        QTest::newRow("no option") << " | " << "" << "" << "Enter at least one dropdown option (pipe-separated)."
                                   << QStringList{} << "" << "";
        // Blanks around the initial value are trimmed before it is looked up; the next row shows
        // that its case still has to match.
        QTest::newRow("initial exact") << "A|B" << "" << " B " << "" << QStringList{"A", "B"} << "none" << "B";
        QTest::newRow("initial other case") << "A|B" << "" << "b" << "Initial value \"b\" is not one of the options."
                                            << QStringList{} << "" << "";
        // Empty labels are kept, unlike empty options. Without the gap "z" would move from the
        // third place to the second and no longer line up with C.
        QTest::newRow("labels keep empties") << "A|B|C" << "x||z" << "" << "" << QStringList{"A", "B", "C"} << "x,,z"
                                             << "A";
    }
    void dropdownChecks()
    {
        QFETCH(QString, options);
        QFETCH(QString, labels);
        QFETCH(QString, initial);
        QFETCH(QString, error);
        QFETCH(QStringList, readOptions);
        QFETCH(QString, readLabels);
        QFETCH(QString, readInitial);
        const DropdownInsertReading reading = readDropdownInsertSettings(options, labels, initial);
        QCOMPARE(reading.error, error);
        // A reading has either settings or an error text, not both and not neither.
        QCOMPARE(reading.settings.has_value(), error.isEmpty());
        // The rows with an error end here, since there are no settings to look into; their
        // remaining columns are unused.
        if (!reading.settings)
            return;
        QCOMPARE(reading.settings->options, readOptions);
        // Joined with commas, an empty label stays visible: x, nothing and z give "x,,z".
        QCOMPARE(reading.settings->menuLabels ? reading.settings->menuLabels->join(',') : QStringLiteral("none"),
                 readLabels);
        QCOMPARE(reading.settings->initialValue, readInitial);
    }

    void insertIdsCountFromZero()
    {
        InsertIdSource ids;
        // The part before the underscore is checked for its 13 digits and not for its value; the
        // counter behind it is captured for the comparison below.
        const QRegularExpression shape(QStringLiteral("^\\d{13}_(\\d+)$"));
        QStringList suffixes;
        for (int i = 0; i < 3; ++i) {
            const QRegularExpressionMatch match = shape.match(ids.next());
            // Checked first, as a text that doesn't match has nothing captured.
            QVERIFY(match.hasMatch());
            suffixes << match.captured(1);
        }
        QCOMPARE(suffixes, (QStringList{"0", "1", "2"}));
        // Starts the counter again at 0, so after a reset the ids differ from earlier ones by
        // their first part alone.
        ids.reset();
        QVERIFY(ids.next().endsWith("_0"));
    }
};

QTEST_GUILESS_MAIN(TestCommandsTabOperations)
#include "tst_commands_tab_operations.moc"
