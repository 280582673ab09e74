// Rows and grids: the dialog records converted into one description, and the
// components and group built from it (labels, places, index values, cycle
// states, command binding, options), with the size refusals.
#include "core/common/json.h"
#include "core/layout/editor/presets/row_grid_creation.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/toggle_button_component.h"
#include "support/letter_ids.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// Dialog records with fixed sizes go into createRowOrGrid, and the components and group that come
// back are compared with literal expectations. The helpers in the unnamed namespace work at both
// ends: some build records, others flatten a creation into strings so that a data row can hold
// labels, places and mappings as plain text. Letter ids make the order in which ids are drawn
// visible, and a counting generator shows that a refused or empty record draws none. Records and
// optional commands travel through QFETCH, which is why both types are declared as metatypes here,
// before the tests use them.
Q_DECLARE_METATYPE(kelzo::layout::RowGridDialogResult)
Q_DECLARE_METATYPE(std::optional<kelzo::layout::LayoutCommand>)

namespace {

// The offset is stored just for the offset operation; passed with another operation it is dropped
// and the mapping keeps its default offset.
IndexMapping rowGridMapping(const QString &placeholder, const QString &indexName,
                            IndexOperationType operation = IndexOperationType::direct, double offset = 0)
{
    IndexMapping mapping;
    mapping.placeholderName = placeholder;
    mapping.indexName = indexName;
    mapping.operationType = operation;
    if (operation == IndexOperationType::offset)
        mapping.offset = offset;
    return mapping;
}

// Target, port, HTTP method and connection strategy are the same for each protocol, so a TCP or
// UDP command carries HTTP settings too. commandBinding relies on this to show that the group
// copies these fields whatever the protocol is.
LayoutCommand rowGridCommand(Protocol protocol, std::optional<QString> payloadString,
                             std::optional<QString> advanced)
{
    LayoutCommand command;
    command.id = QStringLiteral("cmd");
    command.protocol = protocol;
    command.payloadString = std::move(payloadString);
    command.httpAdvancedRequest = std::move(advanced);
    command.target = QStringLiteral("10.0.0.9");
    command.port = 8080;
    command.httpMethod = HttpMethod::post;
    command.connectionStrategy = ConnectionStrategy::httpOneshot;
    return command;
}

// Cells of 100 with a spacing of 10 give a step of 110, so a row of 3 starts its cells at x 0, 110
// and 220.
RowGridDialogResult buttonRow(qint64 count, std::optional<QString> labelTemplate = std::nullopt)
{
    ButtonRowDialogResult row;
    row.count = count;
    row.cellWidth = 100;
    row.cellHeight = 50;
    row.spacing = 10;
    row.indexMapping = rowGridMapping(QStringLiteral("index"), QStringLiteral("index"));
    // An absent template and an empty one become the same empty string, which creation replaces
    // with its default template.
    row.labelTemplate = labelTemplate.value_or(QString());
    row.stateLabels = {QStringLiteral("A"), QStringLiteral("B")};
    row.stateValues = {QStringLiteral("0"), QStringLiteral("1")};
    return RowGridDialogResult::fromButtonRow(row);
}

// The steps are 80 + 4 = 84 across and 40 + 6 = 46 down, so the last cell of a 2 x 2 grid sits at
// 84, 46. Placeholders (row, col, n) and index names (r, c, index) are kept different, so that a
// test can tell which of the two ended up in a text or a key.
RowGridDialogResult buttonGrid(qint64 rows, qint64 columns, const QString &labelTemplate, bool linear)
{
    ButtonGridDialogResult grid;
    grid.rows = rows;
    grid.columns = columns;
    grid.cellWidth = 80;
    grid.cellHeight = 40;
    grid.horizontalSpacing = 4;
    grid.verticalSpacing = 6;
    // The offset of 1 shows in labels, where the first row reads 1, while the index value stored
    // in a component still counts from 0.
    grid.rowIndexMapping = rowGridMapping(QStringLiteral("row"), QStringLiteral("r"), IndexOperationType::offset, 1);
    // A leftover value on the incoming mapping must not reach the group: the expected texts end in
    // "row<-r:offset:0", not in 5.
    grid.rowIndexMapping.indexValue = 5;
    grid.columnIndexMapping = rowGridMapping(QStringLiteral("col"), QStringLiteral("c"));
    // Without this mapping nothing fills {{n}} or {{index}}, and such a placeholder stays in the
    // label as written.
    if (linear)
        grid.linearIndexMapping = rowGridMapping(QStringLiteral("n"), QStringLiteral("index"));
    grid.labelTemplate = labelTemplate;
    return RowGridDialogResult::fromButtonGrid(grid);
}

// One record serves both layouts. As a row it has 3 cells from the count, as a grid 2 x 2 = 4 from
// the axes, so the number of labels tells which source was used.
RowGridDialogResult dropdownButtons(bool isGrid, bool startAtOne)
{
    DropdownWithLabelGroupDialogResult d;
    d.count = 3;
    d.rows = 2;
    d.columns = 2;
    d.labelTemplate = QStringLiteral("Input {{index}}");
    d.options = {QStringLiteral("a"), QStringLiteral("b")};
    d.cellWidth = 120;
    d.cellHeight = 48;
    d.horizontalSpacing = 8;
    d.verticalSpacing = 8;
    d.labelIndexStartAtOne = startAtOne;
    return RowGridDialogResult::fromDropdownWithLabelResult(d, isGrid);
}

// Each call starts a new letter sequence, so ids in one creation do not depend on earlier ones. An
// empty result ends the whole test program through qFatal; use this helper just for records that
// must succeed. A size refusal leaves it as an exception.
RowGridCreation created(const RowGridDialogResult &record)
{
    const std::optional<RowGridCreation> result = createRowOrGrid(record, test::letterIds());
    if (!result)
        qFatal("nothing created");
    return *result;
}

// The member pointer names the field and also fixes the component type. The cast to a reference
// throws std::bad_cast when a component has another type, so the helper checks the type as well.
// It needs a plain QString field; an optional one, such as a button's text, does not fit, hence
// buttonLabels below.
template <typename Kind>
QStringList rowGridTexts(const RowGridCreation &creation, QString Kind::*field)
{
    QStringList texts;
    for (const ComponentPtr &component : creation.components)
        texts << dynamic_cast<const Kind &>(*component).*field;
    return texts;
}

// A button without text and one with empty text both give an empty entry here, so this list cannot
// tell them apart.
QStringList buttonLabels(const RowGridCreation &creation)
{
    QStringList texts;
    for (const ComponentPtr &component : creation.components)
        texts << dynamic_cast<const ButtonComponent &>(*component).text.value_or(QString());
    return texts;
}

// Each cell becomes "x y widthxheight" in component order. The second cell of a default button row
// reads "110 0 100x50"; whole numbers print without a decimal point.
QString placesOfCells(const RowGridCreation &creation)
{
    QStringList places;
    for (const ComponentPtr &c : creation.components)
        places << QStringLiteral("%1 %2 %3x%4").arg(c->x).arg(c->y).arg(c->width).arg(c->height);
    return places.join(QLatin1Char(';'));
}

// A mapping reads "placeholder<-index name:operation:value", for example "row<-r:offset:0". The
// amount of the offset is left out, so a wrong offset shows up in the labels and not here.
QString mappingsText(const QList<IndexMapping> &mappings)
{
    QStringList parts;
    for (const IndexMapping &m : mappings)
        parts << QStringLiteral("%1<-%2:%3:%4").arg(m.placeholderName, m.indexName, indexOperationTypeName(m.operationType))
                     .arg(m.indexValue);
    return parts.join(QLatin1Char(' '));
}

// Components are compared as JSON text after one trip through the factory, groups with their own
// equality. A failing QCOMPARE returns from this helper alone, so the calling test runs on and
// later checks there still execute.
void verifyReadsBack(const RowGridCreation &creation)
{
    for (const ComponentPtr &component : creation.components)
        QCOMPARE(toJsonText(createComponentFromJson(component->toJson())->toJson()), toJsonText(component->toJson()));
    QCOMPARE(ButtonGroup::fromJson(creation.group.toJson()), creation.group);
    QStringList ids;
    for (const ComponentPtr &component : creation.components)
        ids << component->id;
    // The group must list its cells in the same order as the components, not merely the same set
    // of ids.
    QCOMPARE(creation.group.componentIds, ids);
    // Cells first, the group's id last.
    QCOMPARE(creation.group.id, test::letterId(int(ids.size())));
    // The original layouts are dereferenced without a test, so each creation passed in must have
    // them, with one entry per cell.
    QCOMPARE(creation.group.originalLayouts->size(), std::size_t(ids.size()));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it from the slot of the same name ending in
// _data. Renaming one means renaming the other, and the QFETCH names must match the added columns
// in name and type. The slots share no members, so their order does not matter.
class TestComponentPresetsRowGrid : public QObject
{
    Q_OBJECT

private slots:
    // Looks at the conversions alone, with no creation. A row becomes 1 row with as many columns
    // as its count, and its single spacing is used in both directions. A grid gets its count from
    // the axes: 3 x 4 = 12.
    void conversions()
    {
        const RowGridDialogResult row = buttonRow(5);
        QCOMPARE(row.count, 5);
        QCOMPARE(row.rows, 1);
        QCOMPARE(row.columns, 5);
        QCOMPARE(row.horizontalSpacing, 10.0);
        QCOMPARE(row.verticalSpacing, 10.0);
        QVERIFY(!row.isGrid);

        const RowGridDialogResult grid = buttonGrid(3, 4, QString(), false);
        QVERIFY(grid.isGrid);
        QCOMPARE(grid.count, 12);
        // Without a linear mapping neither single-index field is filled; the two axis mappings
        // alone describe the grid.
        QVERIFY(!grid.linearIndexMapping);
        QVERIFY(!grid.indexMapping);
        QVERIFY(grid.rowIndexMapping && grid.columnIndexMapping);

        DropdownGroupDialogResult d;
        // The count of 8 differs from 3 x 3 = 9. Converted as a row, the record must keep 8 and
        // use it as the column count, ignoring the rows and columns entered.
        d.count = 8;
        d.rows = 3;
        d.columns = 3;
        d.options = {QStringLiteral("x")};
        LayoutVariable variable(QStringLiteral("v1"), QStringLiteral("Source"), VariableType::list);
        d.variable = copyVariableRecord(variable);
        const RowGridDialogResult dropdownRow = RowGridDialogResult::fromDropdownResult(d, false);
        QCOMPARE(dropdownRow.count, 8);
        QCOMPARE(dropdownRow.rows, 1);
        QCOMPARE(dropdownRow.columns, 8);
        QCOMPARE(dropdownRow.childType, GroupChildType::dropdown);
        // The dropdown dialog record sets no control type, states or seeding here, yet the
        // converted record has them: plain buttons, labels A and B, values 0 and 1, seeding on.
        QCOMPARE(dropdownRow.cellControlType, RowGridCellControlType::button);
        QCOMPARE(dropdownRow.stateLabels, QStringList({"A", "B"}));
        QCOMPARE(dropdownRow.stateValues, QStringList({"0", "1"}));
        QVERIFY(dropdownRow.seedEdgeCommands);
        QCOMPARE(dropdownRow.variableId(), std::optional<QString>(QStringLiteral("v1")));
        // The record holds a variable of its own with the same id; it must not point at the local
        // one.
        QVERIFY(dropdownRow.variable.get() != &variable);

        // The label text goes to the dropdown template field and leaves the button template unset,
        // so the two kinds of label cannot be mixed up. The count is 4 x 4 = 16, although none was
        // entered.
        DropdownWithLabelGroupDialogResult w;
        w.rows = 4;
        w.columns = 4;
        w.labelTemplate = QStringLiteral("In {{index}}");
        const RowGridDialogResult labelled = RowGridDialogResult::fromDropdownWithLabelResult(w, true);
        QCOMPARE(labelled.count, 16);
        QCOMPARE(labelled.dropdownLabelTemplate, std::optional<QString>(QStringLiteral("In {{index}}")));
        QVERIFY(!labelled.labelTemplate);
        QCOMPARE(labelled.labelIndexStartAtOne, std::optional<bool>(false));

        // Conversion accepts zero rows and gives 0 x 4 = 0 cells. The refusal comes later, from
        // createRowOrGrid, as sizeLimits shows.
        w.rows = 0;
        QCOMPARE(RowGridDialogResult::fromDropdownWithLabelResult(w, true).count, 0);
    }

    // Labels are the finished texts, while storedTemplate is what the group keeps, with its
    // placeholders renamed: index to labelIndex, row to rowLabelIndex, col to colLabelIndex and n
    // to linearLabelIndex. The two mapping columns follow the same split, with the dialog's names
    // in indexMappings and the renamed ones in labelMappings.
    void buttons_data()
    {
        QTest::addColumn<RowGridDialogResult>("record");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storedTemplate");
        QTest::addColumn<QString>("indexMappings");
        QTest::addColumn<QString>("labelMappings");
        QTest::addColumn<QString>("placement");

        QTest::newRow("row of 3, default template")
            << buttonRow(3) << QStringList{"Button 0", "Button 1", "Button 2"}
            << "0 0 100x50;110 0 100x50;220 0 100x50" << "Button Row" << "Button {{labelIndex}}"
            << "index<-index:direct:0" << "labelIndex<-index:direct:0" << "Button row";
        // Blankness is judged on the trimmed text, but the template itself keeps its outer spaces,
        // in the labels and in the group. Three spaces alone, in the next row, count as blank.
        QTest::newRow("row, own template kept untrimmed")
            << buttonRow(2, QStringLiteral(" Key {{index}} ")) << QStringList{" Key 0 ", " Key 1 "}
            << "0 0 100x50;110 0 100x50" << "Button Row" << " Key {{labelIndex}} " << "index<-index:direct:0"
            << "labelIndex<-index:direct:0" << "Button row";
        QTest::newRow("row, blank template gives the default")
            << buttonRow(1, QStringLiteral("   ")) << QStringList{"Button 0"} << "0 0 100x50" << "Button Row"
            << "Button {{labelIndex}}" << "index<-index:direct:0" << "labelIndex<-index:direct:0" << "Button row";
        // No mapping supplies {{index}}, so it survives unchanged in the labels and the stored
        // template. The row mapping keeps its offset operation among the index mappings, while its
        // renamed label mapping is direct.
        QTest::newRow("grid without linear index")
            << buttonGrid(2, 2, QStringLiteral("{{row}}/{{col}} {{index}}"), false)
            << QStringList{"1/0 {{index}}", "1/1 {{index}}", "2/0 {{index}}", "2/1 {{index}}"}
            << "0 0 80x40;84 0 80x40;0 46 80x40;84 46 80x40" << "Button Grid"
            << "{{rowLabelIndex}}/{{colLabelIndex}} {{index}}" << "row<-r:offset:0 col<-c:direct:0"
            << "rowLabelIndex<-r:direct:0 colLabelIndex<-c:direct:0" << "Button grid";
        // The linear index is row * 3 + column, here 0, 1 and 2. It counts from 0 even though the
        // row number in the same label starts at 1.
        QTest::newRow("grid with linear index")
            << buttonGrid(1, 3, QStringLiteral("{{row}}.{{col}} #{{n}}"), true)
            << QStringList{"1.0 #0", "1.1 #1", "1.2 #2"} << "0 0 80x40;84 0 80x40;168 0 80x40" << "Button Grid"
            << "{{rowLabelIndex}}.{{colLabelIndex}} #{{linearLabelIndex}}"
            << "row<-r:offset:0 col<-c:direct:0 n<-index:direct:0"
            << "rowLabelIndex<-r:direct:0 colLabelIndex<-c:direct:0 linearLabelIndex<-index:direct:0"
            << "Button grid";
        // Dropping the row mapping is enough, although the column mapping is still there. The four
        // cells then lie in one line at x 0, 84, 168 and 252, and the group gets the plain index
        // mapping and the row name. The empty template still gives the grid default, whose
        // placeholders nothing fills, and the placement label stays "Button grid" because the
        // record is still marked as a grid.
        RowGridDialogResult noMappings = buttonGrid(2, 2, QString(), false);
        noMappings.rowIndexMapping.reset();
        QTest::newRow("grid without axis mappings is one row")
            << noMappings << QStringList{"R{{rowIndex}} C{{colIndex}}", "R{{rowIndex}} C{{colIndex}}",
                                         "R{{rowIndex}} C{{colIndex}}", "R{{rowIndex}} C{{colIndex}}"}
            << "0 0 80x40;84 0 80x40;168 0 80x40;252 0 80x40" << "Button Row" << "R{{rowIndex}} C{{colIndex}}"
            << "index<-index:direct:0" << "labelIndex<-index:direct:0" << "Button grid";
    }

    void buttons()
    {
        QFETCH(RowGridDialogResult, record);
        QFETCH(QStringList, labels);
        QFETCH(QString, places);
        QFETCH(QString, name);
        QFETCH(QString, storedTemplate);
        QFETCH(QString, indexMappings);
        QFETCH(QString, labelMappings);
        QFETCH(QString, placement);
        const RowGridCreation creation = created(record);
        QCOMPARE(buttonLabels(creation), labels);
        QCOMPARE(placesOfCells(creation), places);
        QCOMPARE(creation.group.name, name);
        QCOMPARE(creation.group.labelTemplate, storedTemplate);
        QCOMPARE(mappingsText(creation.group.indexMappings), indexMappings);
        QCOMPARE(mappingsText(creation.group.labelIndexMappings), labelMappings);
        QCOMPARE(creation.placementLabel, placement);
        QCOMPARE(creation.group.childType, GroupChildType::button);
        QVERIFY(creation.group.customLabelIds.isEmpty());
        // The column count is present exactly when the group was named as a grid, so the grid that
        // fell back to one row must have none.
        QCOMPARE(creation.group.gridColumns.has_value(), creation.group.name == QLatin1String("Button Grid"));
        verifyReadsBack(creation);
    }

    // In the last cell of 2 x 3 the row is 1, the column 2 and the linear index 1 * 3 + 2 = 5. The
    // keys are the index names r, c and index, not the placeholders. The row stays 1 without its
    // offset of 1, which belongs to labels.
    void gridIndexValues()
    {
        const RowGridCreation creation = created(buttonGrid(2, 3, QString(), true));
        const auto &last = dynamic_cast<const ButtonComponent &>(*creation.components.last());
        QCOMPARE(toJsonText(groupIndexValuesJson(last.groupIndexValues)), QStringLiteral(R"({"r":1,"c":2,"index":5})"));
        QCOMPARE(creation.group.gridColumns, std::optional<qint64>(3));
        // The default grid template asks for rowIndex and colIndex, but these mappings offer row,
        // col and n, so the text keeps its placeholders.
        QCOMPARE(last.text, std::optional<QString>(QStringLiteral("R{{rowIndex}} C{{colIndex}}")));
    }

    // Labels decide the number of states and values follow. Fewer than two labels are replaced by
    // A and B. Missing values are filled with their position as text, so {"0"} with three labels
    // becomes 0, 1, 2; surplus values are cut, so x, y, z with two labels becomes x, y.
    void cycleStates_data()
    {
        QTest::addColumn<QStringList>("stateLabels");
        QTest::addColumn<QStringList>("stateValues");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("values extended") << QStringList{"Off", "On", "Auto"} << QStringList{"0"}
                                         << QStringList{"Off", "On", "Auto"} << QStringList{"0", "1", "2"};
        QTest::newRow("one state gives A and B, values cut")
            << QStringList{"Only"} << QStringList{"x", "y", "z"} << QStringList{"A", "B"} << QStringList{"x", "y"};
        QTest::newRow("no states, no values") << QStringList() << QStringList() << QStringList{"A", "B"}
                                              << QStringList{"0", "1"};
    }

    void cycleStates()
    {
        QFETCH(QStringList, stateLabels);
        QFETCH(QStringList, stateValues);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        // Starting from a plain button row shows that the control type alone turns the cells into
        // toggles, with nothing else to switch.
        RowGridDialogResult record = buttonRow(3);
        record.cellControlType = RowGridCellControlType::toggleButton;
        record.stateLabels = stateLabels;
        record.stateValues = stateValues;
        const RowGridCreation creation = created(record);
        QCOMPARE(creation.components.size(), 3);
        for (const ComponentPtr &component : creation.components) {
            const auto &toggle = dynamic_cast<const ToggleButtonComponent &>(*component);
            QCOMPARE(toggle.stateLabels, labels);
            QCOMPARE(toggle.stateValues, values);
            // Each toggle uses its own id as its variable, so the cells of a row hold separate
            // states.
            QCOMPARE(toggle.variableId, std::optional<QString>(toggle.id));
        }
        QCOMPARE(creation.group.name, QStringLiteral("Cycle Toggle Row"));
        QCOMPARE(creation.group.childType, GroupChildType::toggleButton);
        QCOMPARE(mappingsText(creation.group.indexMappings), QStringLiteral("index<-index:direct:0"));
        // The captions of toggles come from their states, so the group keeps the index mapping but
        // has no label mapping and no template.
        QVERIFY(creation.group.labelIndexMappings.isEmpty());
        QVERIFY(creation.group.labelTemplate.isEmpty());
        QVERIFY(!creation.group.gridColumns);
        verifyReadsBack(creation);
    }

    // The edge list has one entry per state, three here. An entry holds the command id when a
    // command exists and seeding is on; if either is missing, each entry is null, but the list
    // keeps its length.
    void cycleEdges_data()
    {
        QTest::addColumn<bool>("withCommand");
        QTest::addColumn<bool>("seed");
        QTest::addColumn<QString>("edges");
        QTest::newRow("seeded with a command") << true << true << R"(["cmd","cmd","cmd"])";
        QTest::newRow("seeded without a command") << false << true << "[null,null,null]";
        QTest::newRow("a command, not seeded") << true << false << "[null,null,null]";
    }

    void cycleEdges()
    {
        QFETCH(bool, withCommand);
        QFETCH(bool, seed);
        QFETCH(QString, edges);
        // Spacing, mappings and state values are left unset. The expectations below show what
        // follows: cells touch, at steps of 60 and 30, and the group still gets rowIndex and
        // colIndex mappings.
        ButtonGridDialogResult grid;
        grid.rows = 2;
        grid.columns = 2;
        grid.cellWidth = 60;
        grid.cellHeight = 30;
        grid.cellControlType = RowGridCellControlType::toggleButton;
        grid.stateLabels = {QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Auto")};
        grid.seedEdgeCommands = seed;
        if (withCommand)
            grid.command = rowGridCommand(Protocol::tcp, QStringLiteral("PWR"), std::nullopt);
        const RowGridCreation creation = created(RowGridDialogResult::fromButtonGrid(grid));
        QCOMPARE(creation.components.size(), 4);
        for (const ComponentPtr &component : creation.components)
            QCOMPARE(toJsonText(optionalTextsJson(
                         dynamic_cast<const ToggleButtonComponent &>(*component).commandIdsOnEdge)),
                     edges);
        QCOMPARE(creation.group.name, QStringLiteral("Cycle Toggle Grid"));
        QCOMPARE(creation.group.gridColumns, std::optional<qint64>(2));
        QCOMPARE(mappingsText(creation.group.indexMappings),
                 QStringLiteral("rowIndex<-rowIndex:direct:0 colIndex<-colIndex:direct:0"));
        QCOMPARE(placesOfCells(creation), QStringLiteral("0 0 60x30;60 0 60x30;0 30 60x30;60 30 60x30"));
        QCOMPARE(creation.placementLabel, QStringLiteral("Button grid"));
        verifyReadsBack(creation);
    }

    // Four cells have linear indexes 0 to 3, and starting at one turns the index label mapping
    // into an offset, giving 1 to 4. A row disregards the flag: its mapping stays direct and its
    // labels run from 0 to 2.
    void dropdownButtonLabels_data()
    {
        QTest::addColumn<bool>("isGrid");
        QTest::addColumn<bool>("startAtOne");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("labelMappings");
        QTest::newRow("grid from one") << true << true << QStringList{"Input 1", "Input 2", "Input 3", "Input 4"}
                                       << "rowIndex<-rowIndex:direct:0 colIndex<-colIndex:direct:0 "
                                          "index<-index:offset:0";
        QTest::newRow("grid from zero") << true << false << QStringList{"Input 0", "Input 1", "Input 2", "Input 3"}
                                        << "rowIndex<-rowIndex:direct:0 colIndex<-colIndex:direct:0 "
                                           "index<-index:direct:0";
        QTest::newRow("row ignores the start") << false << true << QStringList{"Input 0", "Input 1", "Input 2"}
                                               << "index<-index:direct:0";
    }

    void dropdownButtonLabels()
    {
        QFETCH(bool, isGrid);
        QFETCH(bool, startAtOne);
        QFETCH(QStringList, labels);
        QFETCH(QString, labelMappings);
        const RowGridCreation creation = created(dropdownButtons(isGrid, startAtOne));
        QCOMPARE(rowGridTexts(creation, &DropdownWithLabelComponent::label), labels);
        QCOMPARE(mappingsText(creation.group.labelIndexMappings), labelMappings);
        // Unlike for buttons, the group keeps this template with {{index}} as written, and the
        // label mappings use that same placeholder name.
        QCOMPARE(creation.group.labelTemplate, QStringLiteral("Input {{index}}"));
        QCOMPARE(creation.group.name, isGrid ? QStringLiteral("Dropdown Button Grid") : QStringLiteral("Dropdown Button Row"));
        QCOMPARE(creation.group.childType, GroupChildType::dropdownWithLabel);
        QCOMPARE(creation.group.optionsList, std::optional<QStringList>({"a", "b"}));
        QCOMPARE(creation.placementLabel, isGrid ? QStringLiteral("Button grid") : QStringLiteral("Button row"));
        verifyReadsBack(creation);
    }

    // A grid of 2 x 3 has 6 cells despite the count of 4. The last one is row 1, column 2, which
    // puts it at x 2 * (100 + 10) = 220 and y 1 * (40 + 5) = 45.
    void dropdowns()
    {
        DropdownGroupDialogResult d;
        d.count = 4;
        d.rows = 2;
        d.columns = 3;
        d.options = {QStringLiteral("1"), QStringLiteral("2")};
        d.optionsDisplayLabels = QStringList{QStringLiteral("One"), QStringLiteral("Two")};
        d.cellWidth = 100;
        d.cellHeight = 40;
        d.horizontalSpacing = 10;
        d.verticalSpacing = 5;
        d.command = rowGridCommand(Protocol::udp, QStringLiteral("SRC {{selectedValue}}"), std::nullopt);
        LayoutVariable variable(QStringLiteral("v9"), QStringLiteral("Source"), VariableType::list);
        d.variable = copyVariableRecord(variable);
        const RowGridCreation creation = created(RowGridDialogResult::fromDropdownResult(d, true));
        QCOMPARE(creation.components.size(), 6);
        const auto &last = dynamic_cast<const DropdownComponent &>(*creation.components.last());
        QCOMPARE(last.options, d.options);
        // Display labels are kept once, on the group; the dropdown has the raw options and no
        // labels of its own.
        QVERIFY(!last.displayLabels);
        QCOMPARE(last.variableId, std::optional<QString>(QStringLiteral("v9")));
        QCOMPARE(last.commandId, std::optional<QString>(QStringLiteral("cmd")));
        QCOMPARE(toJsonText(groupIndexValuesJson(last.groupIndexValues)), QStringLiteral(R"({"rowIndex":1,"colIndex":2})"));
        QCOMPARE(placesOfCells(creation).split(QLatin1Char(';')).last(), QStringLiteral("220 45 100x40"));
        QCOMPARE(creation.group.name, QStringLiteral("Dropdown Grid"));
        QCOMPARE(creation.group.childType, GroupChildType::dropdown);
        QCOMPARE(creation.group.sharedVariableId, std::optional<QString>(QStringLiteral("v9")));
        QCOMPARE(creation.group.optionsDisplayLabels, d.optionsDisplayLabels);
        // The command's payload becomes the group's template with {{selectedValue}} still
        // unfilled.
        QCOMPARE(creation.group.commandTemplate, QStringLiteral("SRC {{selectedValue}}"));
        QCOMPARE(creation.group.protocol, Protocol::udp);
        // A dropdown grid is announced as a button grid too.
        QCOMPARE(creation.placementLabel, QStringLiteral("Button grid"));
        verifyReadsBack(creation);

        // The same dialog record is converted a second time, now as a row, which takes a different
        // name and has no column count.
        const RowGridCreation row = created(RowGridDialogResult::fromDropdownResult(d, false));
        QCOMPARE(row.group.name, QStringLiteral("Dropdown Row"));
        QVERIFY(!row.group.gridColumns);
    }

    void withoutOptionsNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("dropdowns") << int(GroupChildType::dropdown);
        QTest::newRow("dropdown buttons") << int(GroupChildType::dropdownWithLabel);
    }

    // Missing options give an empty result and not an exception, whether the list is empty or
    // absent. The 2 x 2 size is valid, so the options alone decide. The counter covers both calls
    // and must still be 0: ids are not drawn before this check.
    void withoutOptionsNothing()
    {
        QFETCH(int, kind);
        RowGridDialogResult record = dropdownButtons(true, false);
        record.childType = GroupChildType(kind);
        record.options = QStringList();
        int drawn = 0;
        QVERIFY(!createRowOrGrid(record, [&drawn] { return QString::number(drawn++); }));
        record.options.reset();
        QVERIFY(!createRowOrGrid(record, [&drawn] { return QString::number(drawn++); }));
        QCOMPARE(drawn, 0);
    }

    // The template is the payload string if there is one, otherwise the advanced request,
    // otherwise empty. Without a command the group falls back to TCP.
    void commandBinding_data()
    {
        QTest::addColumn<std::optional<LayoutCommand>>("command");
        QTest::addColumn<QString>("commandTemplate");
        QTest::addColumn<int>("protocol");
        QTest::newRow("payload string") << std::optional(rowGridCommand(Protocol::tcp, QStringLiteral("PWR ON"), std::nullopt))
                                        << "PWR ON" << int(Protocol::tcp);
        QTest::newRow("advanced request without payload string")
            << std::optional(rowGridCommand(Protocol::http, std::nullopt, QStringLiteral("POST /x")))
            << "POST /x" << int(Protocol::http);
        // Presence decides, not content: an optional holding an empty string still comes before
        // the advanced request.
        QTest::newRow("empty payload string wins")
            << std::optional(rowGridCommand(Protocol::http, QString(), QStringLiteral("POST /x"))) << ""
            << int(Protocol::http);
        QTest::newRow("neither") << std::optional(rowGridCommand(Protocol::udp, std::nullopt, std::nullopt)) << ""
                                 << int(Protocol::udp);
        QTest::newRow("no command") << std::optional<LayoutCommand>() << "" << int(Protocol::tcp);
    }

    void commandBinding()
    {
        QFETCH(std::optional<LayoutCommand>, command);
        QFETCH(QString, commandTemplate);
        QFETCH(int, protocol);
        RowGridDialogResult record = buttonRow(2);
        record.command = command;
        const RowGridCreation creation = created(record);
        const ButtonGroup &group = creation.group;
        QCOMPARE(group.commandTemplate, commandTemplate);
        QCOMPARE(group.protocol, Protocol(protocol));
        if (command) {
            QCOMPARE(group.sharedCommandId, std::optional<QString>(QStringLiteral("cmd")));
            QCOMPARE(group.target, command->target);
            QCOMPARE(group.port, command->port);
            QCOMPARE(group.httpMethod, command->httpMethod);
            QCOMPARE(group.connectionStrategy, command->connectionStrategy);
        } else {
            // Without a command the settings must be absent, not filled with defaults; the
            // protocol is the one field that has a value.
            QVERIFY(!group.sharedCommandId && !group.target && !group.port && !group.httpMethod
                    && !group.connectionStrategy);
        }
        // Both sides are optional, so the same comparison covers the command case and the case
        // where neither buttons nor record have an id.
        for (const ComponentPtr &component : creation.components)
            QCOMPARE(dynamic_cast<const ButtonComponent &>(*component).commandId, record.commandId());
        verifyReadsBack(creation);
    }

    // The limit is 2000 cells in all, not per axis: 40 x 50 = 2000 passes, 3 x 667 = 2001 does
    // not. Zero on either axis is refused as well.
    void sizeLimits_data()
    {
        QTest::addColumn<RowGridDialogResult>("record");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("row of 0") << buttonRow(0) << false;
        QTest::newRow("row of 2000") << buttonRow(2000) << true;
        QTest::newRow("row of 2001") << buttonRow(2001) << false;
        QTest::newRow("grid 0 x 4") << buttonGrid(0, 4, QString(), false) << false;
        QTest::newRow("grid 4 x 0") << buttonGrid(4, 0, QString(), false) << false;
        QTest::newRow("grid 40 x 50") << buttonGrid(40, 50, QString(), false) << true;
        QTest::newRow("grid 3 x 667") << buttonGrid(3, 667, QString(), false) << false;
        QTest::newRow("grid 1000 x 1000") << buttonGrid(1000, 1000, QString(), false) << false;
        // The record is already converted with a count of 2 x 2 = 4, so setting the rows to 0 does
        // not change the count; both are set by hand to keep them in agreement.
        QTest::newRow("dropdown buttons 0 x 2") << [] {
            RowGridDialogResult r = dropdownButtons(true, false);
            r.rows = 0;
            r.count = 0;
            return r;
        }() << false;
    }

    void sizeLimits()
    {
        QFETCH(RowGridDialogResult, record);
        QFETCH(bool, accepted);
        int drawn = 0;
        const IdGenerator counting = [&drawn] { return QString::number(drawn++); };
        if (accepted) {
            QVERIFY(!rowGridSizeProblem(record));
            QCOMPARE(createRowOrGrid(record, counting)->components.size(), record.count);
            return;
        }
        QVERIFY(rowGridSizeProblem(record));
        // A refused size throws, unlike missing options, which give an empty result. The exception
        // text must equal what rowGridSizeProblem returns, so a caller that asks first sees the
        // same message. The counter after the block shows that the size is checked before the
        // first id is drawn.
        try {
            createRowOrGrid(record, counting);
            QFAIL("no refusal");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), *rowGridSizeProblem(record));
        }
        QCOMPARE(drawn, 0);
    }
};

// The guiless main creates a core application, so no display is needed. The .moc include that
// follows must stay, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestComponentPresetsRowGrid)
#include "tst_component_presets_row_grid.moc"
