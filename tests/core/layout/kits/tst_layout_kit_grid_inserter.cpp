/*
 * Inserts grids of commands into a one-page layout and checks where the controls land, how they
 * are grouped and which commands they are bound to. The usual path is to build a model and its
 * parameters, call insertCommandGrid() with a counting id source, and inspect both the returned
 * result and the changed model. Ids are predictable because they are numbered in the order they
 * are drawn, so some expectations depend on that order. Several helpers are also called directly,
 * without a model, to check labels, themes and toggle cells on their own.
 */
#include "core/layout/kits/layout_command_grid_inserter.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

LayoutModel gridLayout()
{
    LayoutModel model;
    // The id must equal the pageId set in gridParams(), because inserting into a page that does
    // not exist raises LayoutArgumentError.
    model.pages.append(std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Page")));
    return model;
}

LayoutCommand gridCommand(const QString &id, const QString &payloadString = QStringLiteral("X"))
{
    LayoutCommand command;
    command.id = id;
    // The name is the id in capitals, so a caption taken from the name ("C") can be told from a
    // reference to the command ("c").
    command.name = id.toUpper();
    command.payload = LayoutCommand::stringToHex(payloadString);
    command.payloadString = payloadString;
    command.target = QStringLiteral("10.0.0.9");
    command.port = 23;
    return command;
}

InsertGridParams gridParams(QList<LayoutCommand> commands, qint64 columns = 2)
{
    InsertGridParams params;
    params.pageId = QStringLiteral("p1");
    params.commands = std::move(commands);
    params.columns = columns;
    params.commandsInLibrary = true;
    return params;
}

// Ids "id1", "id2", ... in the order they are drawn.
LayoutKitIdSource countingIds(std::shared_ptr<int> counter = std::make_shared<int>(0))
{
    // The count sits behind a shared pointer, so a copy of the source carries on with the same
    // numbers and does not repeat ids. The default argument is evaluated anew for each call, so
    // each countingIds() without an argument starts at id1.
    return [counter] { return QStringLiteral("id%1").arg(++*counter); };
}

QStringList gridIdsOf(const QList<ComponentPtr> &controls)
{
    QStringList ids;
    for (const ComponentPtr &control : controls)
        ids.append(control->id);
    return ids;
}

} // namespace

class TestLayoutKitGridInserter : public QObject
{
    Q_OBJECT

private slots:
    void emptyCommandsTouchNothing()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({});
        // Grouping is switched on to show that an empty command list yields no empty group either.
        params.groupButtons = true;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        QCOMPARE(result.bounds, LayoutKitBounds());
        QVERIFY(result.components.isEmpty() && result.groups.isEmpty());
        QVERIFY(model.pages[0]->components.isEmpty());
    }

    void geometry_data()
    {
        QTest::addColumn<int>("commands");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<qint64>>("pageZ");
        QTest::addColumn<qint64>("firstZ");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("bottom");
        // Cells 100 x 50 with gaps 10 and 5, from (20, 30).
        QTest::newRow("columns 0 is 1") << 2 << 0 << QList<qint64>{} << qint64(1) << 120.0 << 135.0;
        // Right edge: 20 + 2 * 100 + 10 = 230. Five commands in two columns fill three rows, so
        // the bottom is 30 + 3 * 50 + 2 * 5 = 190. The row above, with its column count raised
        // from 0 to 1, has two rows and ends at 30 + 100 + 5 = 135.
        QTest::newRow("5 in 2 columns") << 5 << 2 << QList<qint64>{} << qint64(1) << 230.0 << 190.0;
        // New controls go on top of what the page holds: the highest z is 7, so the first one gets
        // 8.
        QTest::newRow("after 3 and 7") << 1 << 1 << QList<qint64>{3, 7} << qint64(8) << 120.0 << 80.0;
        // Numbering does not start below 1: one above the highest z would be -1 here, yet the
        // first control gets 1.
        QTest::newRow("after negatives") << 1 << 1 << QList<qint64>{-4, -2} << qint64(1) << 120.0 << 80.0;
    }
    void geometry()
    {
        QFETCH(int, commands);
        QFETCH(int, columns);
        QFETCH(QList<qint64>, pageZ);
        QFETCH(qint64, firstZ);
        QFETCH(double, right);
        QFETCH(double, bottom);
        LayoutModel model = gridLayout();
        for (const qint64 z : pageZ) {
            // The existing control lies far from the grid, at 900, 900, so bounds that took it in
            // would miss the expected 120 and 80.
            auto other = std::make_shared<ButtonComponent>(QStringLiteral("z%1").arg(z), QStringLiteral("Z"), 900, 900, 10, 10);
            other->zIndex = z;
            model.pages[0]->components.append(other);
        }
        QList<LayoutCommand> list;
        for (int i = 0; i < commands; ++i)
            list.append(gridCommand(QStringLiteral("c%1").arg(i)));
        // The cell size is not set in this test, so the expected numbers depend on the 100 by 50
        // that InsertGridParams starts with.
        InsertGridParams params = gridParams(list, columns);
        params.originX = 20;
        params.originY = 30;
        params.hGap = 10;
        params.vGap = 5;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        QCOMPARE(result.bounds, (LayoutKitBounds{20, 30, right, bottom}));
        QCOMPARE(result.components.first()->zIndex, firstZ);
        // Each control gets a z of its own, one higher than the one before: five commands starting
        // at 1 end at 5.
        QCOMPARE(result.components.last()->zIndex, firstZ + commands - 1);
        if (commands == 5) {
            // Index 3 in two columns is row 1, column 1: x = 20 + (100 + 10) = 130 and y = 30 +
            // (50 + 5) = 85. Index 4 opens row 2 at y = 30 + 2 * 55 = 140.
            QCOMPARE(result.components[3]->x, 130.0); // row 1, column 1
            QCOMPARE(result.components[3]->y, 85.0);
            QCOMPARE(result.components[4]->x, 20.0);
            QCOMPARE(result.components[4]->y, 140.0);
        }
    }

    void groupBinding_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("inLibrary");
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QStringList>("overrides");
        // When the buttons all use one command, the group holds its id and text, and the buttons
        // need no override.
        QTest::newRow("one repeated command") << QStringList{"a", "a", "a"} << true << "a" << "X" << QStringList{"", "", ""};
        // With different commands there is nothing to share, so the group stays unbound and each
        // button names its own command.
        QTest::newRow("three commands") << QStringList{"a", "b", "c"} << true << "" << "" << QStringList{"a", "b", "c"};
        // For commands outside the library no id is stored, neither in the group nor in its
        // buttons, even though the same command repeats.
        QTest::newRow("not in the library") << QStringList{"a", "a", "a"} << false << "" << "" << QStringList{"", "", ""};
    }
    void groupBinding()
    {
        QFETCH(QStringList, ids);
        QFETCH(bool, inLibrary);
        QFETCH(QString, shared);
        QFETCH(QString, templateText);
        QFETCH(QStringList, overrides);
        LayoutModel model = gridLayout();
        QList<LayoutCommand> commands;
        for (const QString &id : ids)
            commands.append(gridCommand(id));
        InsertGridParams params = gridParams(commands, 3);
        params.groupButtons = true;
        params.commandsInLibrary = inLibrary;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        QCOMPARE(result.groups.size(), 1);
        // The group is read from the model and not from the result, which shows that it was really
        // added to the layout.
        const ButtonGroup &group = model.buttonGroups.first();
        QCOMPARE(group.name, QString("Command grid (library)"));
        QCOMPARE(group.sharedCommandId.value_or(QString()), shared);
        QCOMPARE(group.commandTemplate, templateText);
        QStringList seen;
        for (const ComponentPtr &control : result.components) {
            const auto *button = dynamic_cast<const ButtonComponent *>(control.get());
            seen.append(button->overrideCommandId.value_or(QString()));
            // A grouped button is bound through the group's shared id or its own override; its
            // plain commandId stays unset.
            QVERIFY(!button->commandId);
        }
        QCOMPARE(seen, overrides);
        // Looking the group up by a control's id shows that the membership is recorded, beyond the
        // group merely being present.
        QCOMPARE(model.getGroupByComponentId(result.components[1]->id)->id, group.id);
        QCOMPARE(group.customLabelIds, gridIdsOf(result.components));
    }

    void templateText_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("payloadString");
        QTest::addColumn<QString>("advanced");
        QTest::addColumn<QString>("expected");
        // The sources are tried in order: payloadString, then the payload decoded from hex, then
        // the advanced request. Hex 41 would read "A", but "go" comes first.
        QTest::newRow("payloadString") << "41" << "go" << "" << "go";
        QTest::newRow("hex 48 49") << "48 49" << "" << "" << "HI";
        QTest::newRow("advanced request") << "" << "" << "GET /x HTTP/1.1" << "GET /x HTTP/1.1";
        // A payload that is not valid hex counts as no text, so the search goes on to the advanced
        // request and does not stop with an error.
        QTest::newRow("bad hex falls through") << "ZZ" << "" << "POST /" << "POST /";
        QTest::newRow("nothing") << "" << "" << "" << "";
    }
    void templateText()
    {
        QFETCH(QString, payload);
        QFETCH(QString, payloadString);
        QFETCH(QString, advanced);
        QFETCH(QString, expected);
        LayoutCommand command;
        command.payload = payload;
        command.payloadString = payloadString;
        // The field is set just for rows that have a text, so in the others it stays unset and is
        // not an empty string.
        if (!advanced.isEmpty())
            command.httpAdvancedRequest = advanced;
        QCOMPARE(_commandTemplateString(command), expected);
    }

    void insertDialogButtons()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a"), gridCommand("b"), gridCommand("c")}, 2);
        params.groupButtons = true;
        params.indexedCells = true;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        const ButtonGroup &group = result.groups.first();
        QCOMPARE(group.labelTemplate, QString("R{{rowLabelIndex}} C{{colLabelIndex}}"));
        QStringList placeholders;
        for (const IndexMapping &mapping : group.indexMappings)
            placeholders.append(mapping.placeholderName + u'<' + mapping.indexName);
        // Each entry reads placeholder<index name. The two names are the same for row and column
        // but differ for the running index, which is offered as linearIndex and read from index.
        QCOMPARE(placeholders, (QStringList{"rowIndex<rowIndex", "colIndex<colIndex", "linearIndex<index"}));
        const auto *third = dynamic_cast<const ButtonComponent *>(result.components[2].get());
        QCOMPARE(third->text, QString("C"));
        // Index values count from zero. The third command has index 2, and with two columns that
        // is row 2 / 2 = 1 and column 2 % 2 = 0.
        QCOMPARE(third->groupIndexValues, (GroupIndexValues{{"rowIndex", 1}, {"colIndex", 0}, {"index", 2}}));
        // Ids: the three controls first, then the group.
        QCOMPARE(gridIdsOf(result.components), (QStringList{"id1", "id2", "id3"}));
        // The group draws its id after the controls, so a change in the drawing order would shift
        // the numbers expected here.
        QCOMPARE(group.id, QString("id4"));
    }

    void standaloneButtonsWithoutLibrary()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a"), gridCommand("b")});
        params.commandsInLibrary = false;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        QVERIFY(result.groups.isEmpty());
        for (const ComponentPtr &control : model.pages[0]->components) {
            const Json json = control->toJson();
            // value() returns the given null when the key is absent, so an omitted key and an
            // explicit null both pass.
            QVERIFY(json.value("commandId", Json()).is_null());
            QVERIFY(json.value("overrideCommandId", Json()).is_null());
        }
        // Every control got its variable.
        QCOMPARE(model.variables.size(), 2);
    }

    void toggleDefaults()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a")});
        params.cellType = InsertCommandCellType::toggle;
        params.groupButtons = true;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        // Toggles form no group, although groupButtons is set.
        QVERIFY(result.groups.isEmpty());
        const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(result.components.first().get());
        QCOMPARE(toggle->stateLabels, (QStringList{"A", "B"}));
        QCOMPARE(toggle->stateValues, (QStringList{"0", "1"}));
        // The command is bound to the first of the two edges and the second is left empty, so the
        // list keeps one entry per state.
        QCOMPARE(toggle->commandIdsOnEdge, (OptionalTexts{QString("a"), std::nullopt}));

        InsertGridParams held = params;
        held.togglePressAndHold = true;
        held.toggleStateValues = QStringList{"0", "1", "2"};
        held.toggleStateLabels = QStringList{"x", "y", "z"};
        // Press and hold needs exactly the two-state case seen below: with three values the
        // request is dropped without an error.
        QVERIFY(!_toggleCell(gridCommand("a"), 0, "t", 0, held, 0, 10, 10, 0, 0, 1)->pressAndHold);
        // The values go back to two while the labels remain three, and the hold is granted, so it
        // is the number of values that decides.
        held.toggleStateValues = QStringList{"0", "1"};
        QVERIFY(_toggleCell(gridCommand("a"), 0, "t", 0, held, 0, 10, 10, 0, 0, 1)->pressAndHold);
    }

    void toggleCaption()
    {
        InsertGridParams params = gridParams({});
        params.toggleStateLabels = QStringList{"On", "Off"};
        params.toggleLabelTemplate = QStringLiteral("Zone {{index}}");
        // Without a mapping for it the placeholder is left in the text as written. Caption and
        // state label are joined by a blank.
        QCOMPARE(_toggleFaceLabels(params, 0, 2, 2), (QStringList{"Zone {{index}} On", "Zone {{index}} Off"}));
        params.kitIndexMappings = QList<IndexMapping>{_directIndexMapping("index", "index")};
        // With the mapping in place the same call resolves the placeholder to 2 in both faces.
        QCOMPARE(_toggleFaceLabels(params, 0, 2, 2), (QStringList{"Zone 2 On", "Zone 2 Off"}));
        QCOMPARE(_toggleCellValues(params, 0, 2, 2).value("index", QString()), QString("2"));
    }

    void dropdowns()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a"), gridCommand("b")});
        params.cellType = InsertCommandCellType::dropdownWithLabel;
        params.dropdownOptions = QStringList{"1", "2"};
        // "9" is not among the options. Instead of an entry that cannot be picked, the variables
        // below start with the first option, "1".
        params.initialValue = QStringLiteral("9");
        params.labelTemplate = QStringLiteral("{{index}}");
        // This shifts the labels to 1 and 2, where counting from zero would give 0 and 1.
        params.labelIndexStartAtOne = true;
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        const auto *first = dynamic_cast<const DropdownWithLabelComponent *>(result.components[0].get());
        const auto *second = dynamic_cast<const DropdownWithLabelComponent *>(result.components[1].get());
        QCOMPARE(first->label, QString("1"));
        QCOMPARE(second->label, QString("2"));
        // The dropdowns are grouped even though this test does not set groupButtons.
        QCOMPARE(result.groups.first().childType, GroupChildType::dropdownWithLabel);
        QVERIFY(first->variableId);
        for (const auto &variable : std::as_const(model.variables))
            QCOMPARE(variable->value(), Json("1"));

        // The same flag does nothing for a plain dropdown's labels.
        const QList<IndexMapping> plain = _dropdownLabelIndexMappings(true, std::nullopt, false);
        QCOMPARE(plain.last().operationType, IndexOperationType::direct);
        // Kit mappings already reading "index" get no extra one.
        const QList<IndexMapping> kit = _dropdownLabelIndexMappings(true, QList<IndexMapping>{_directIndexMapping("n", "index")}, true);
        QCOMPARE(kit.size(), 1);

        // A fresh model is used so that the empty page afterwards proves something: a dropdown
        // without options is refused before a control has been added.
        LayoutModel empty = gridLayout();
        params.dropdownOptions = QStringList();
        QVERIFY_THROWS_EXCEPTION(LayoutArgumentError, insertCommandGrid(empty, countingIds(), params));
        QVERIFY(empty.pages[0]->components.isEmpty());
    }

    void mixedCells()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a"), gridCommand("b"), gridCommand("c")}, 3);
        params.cellTypes = {InsertCommandCellType::dropdown, InsertCommandCellType::button, InsertCommandCellType::dropdown};
        params.groupButtons = true;
        params.dropdownOptions = QStringList{"x"};
        const LayoutCommandGridInsertResult result = insertCommandGrid(model, countingIds(), params);
        // The button stands between the two dropdowns, so they do not share a group and each one
        // gets its own.
        QCOMPARE(result.groups.size(), 2);
        // The group's column count follows its single member and not the three columns of the
        // grid.
        QCOMPARE(result.groups[0].gridColumns, 1);
        QCOMPARE(result.groups[0].componentIds, QStringList{"id1"});
        // In a mixed grid the button stays outside the groups, even with groupButtons on.
        QVERIFY(!model.getGroupByComponentId(result.components[1]->id));
        // A cell type list that does not fit is ignored.
        params.cellTypes = {InsertCommandCellType::dropdown};
        QCOMPARE(_effectiveCellTypes(params), QList<InsertCommandCellType>(3, InsertCommandCellType::button));
    }

    void kitTheme()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a")});
        params.applyKitTheme = true;
        auto plainToggle = std::make_shared<ToggleButtonComponent>("t1");
        auto colouredToggle = std::make_shared<ToggleButtonComponent>("t2");
        // One coloured state is enough for the toggle to count as styled, which is why its
        // background is left unset below.
        colouredToggle->stateBackgroundArgb = {std::nullopt, qint64(0xFF00FF00)};
        auto dropdown = std::make_shared<DropdownComponent>("d");
        auto button = std::make_shared<ButtonComponent>("b");
        _applyKitInsertTheme(params, {plainToggle, colouredToggle, dropdown, button});
        QCOMPARE(plainToggle->backgroundColor, QColor::fromRgba(0xFF22304A));
        QVERIFY(!colouredToggle->backgroundColor);
        QCOMPARE(button->borderRadius, 12.0);
        QCOMPARE(button->fontSize, 13.0);
        QCOMPARE(button->textColor, QColor::fromRgba(0xFFFFFFFF));
        // Comparing the whole JSON with that of a fresh dropdown shows that the theme changes
        // nothing in a dropdown, whichever field one might think of.
        QCOMPARE(dropdown->toJson(), DropdownComponent("d").toJson());
    }

    void missingPage()
    {
        LayoutModel model = gridLayout();
        InsertGridParams params = gridParams({gridCommand("a")});
        // An unknown page is an error; it is neither created nor replaced by the page that exists.
        params.pageId = QStringLiteral("nope");
        QVERIFY_THROWS_EXCEPTION(LayoutArgumentError, insertCommandGrid(model, countingIds(), params));
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitGridInserter)
#include "tst_layout_kit_grid_inserter.moc"
