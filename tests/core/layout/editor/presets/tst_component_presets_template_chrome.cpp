// The page-template chrome builders: text chrome, button grids, toggles with
// their home mark, camera tiles, the two matrix layouts, the deck below a
// matrix, and the recolouring and moving of a preset.
#include "core/common/json.h"
#include "core/layout/design/templates/page_template_chrome.h"
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/model/component_factory.h"
#include "support/letter_ids.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

// Calls the static builders of PageTemplateChrome and compares the ids, positions, colours and
// stored values of what they return with literals. The letter ids matter as much as the places:
// they show in which order a builder draws ids for variables, components and groups, and how many
// it takes. Places and ids are flattened into text or lists for comparison, and each test ends by
// reading its components and groups back from JSON. The list of optional colours is declared as a
// metatype because the toggle rows pass it through QFETCH.
Q_DECLARE_METATYPE(QList<std::optional<quint32>>)

namespace {

using Chrome = PageTemplateChrome;

// Groups come as a list so that loose components can be checked with an empty one. Components are
// compared as JSON text, groups by equality.
void verifyChromeReadsBack(const QList<ComponentPtr> &components, const QList<ButtonGroup> &groups)
{
    for (const ComponentPtr &component : components)
        QCOMPARE(toJsonText(createComponentFromJson(component->toJson())->toJson()), toJsonText(component->toJson()));
    for (const ButtonGroup &group : groups)
        QCOMPARE(ButtonGroup::fromJson(group.toJson()), group);
}

// Just x and y are written, as "40 24;40 140"; sizes need checks of their own.
QString chromePlaces(const QList<ComponentPtr> &components)
{
    QStringList places;
    for (const ComponentPtr &c : components)
        places << QStringLiteral("%1 %2").arg(c->x).arg(c->y);
    return places.join(QLatin1Char(';'));
}

QStringList chromeIds(const QList<ComponentPtr> &components)
{
    QStringList ids;
    for (const ComponentPtr &c : components)
        ids << c->id;
    return ids;
}

} // namespace

class TestComponentPresetsTemplateChrome : public QObject
{
    Q_OBJECT

private slots:
    // The three builders share one generator, so the plate's id "c" also proves that the title and
    // the label drew exactly one id each.
    void textChrome()
    {
        const IdGenerator ids = test::letterIds();
        const auto title = Chrome::title(ids, QStringLiteral("Video matrix"));
        QCOMPARE(title->id, QStringLiteral("a"));
        QCOMPARE(chromePlaces({title}), QStringLiteral("40 24"));
        QCOMPARE(title->fontSize, std::optional<double>(28));
        QVERIFY(title->bold);
        QCOMPARE(argbOf(*title->color), Chrome::kTextColor);

        const auto label = Chrome::sectionLabel(ids, QStringLiteral("Cameras"), 10, 20);
        // The section label turns its text into capitals, so "Cameras" is stored as "CAMERAS" and
        // not merely shown that way.
        QCOMPARE(label->text, QStringLiteral("CAMERAS"));
        QCOMPARE(label->width, 280.0);
        QCOMPARE(argbOf(*label->color), Chrome::kMutedTextColor);

        const auto plate = Chrome::plate(Chrome::kPlateFill, ids, -1, 300, 600, 20, 100);
        QCOMPARE(plate->id, QStringLiteral("c"));
        // A negative z index is kept as given and is not raised to 0.
        QCOMPARE(plate->zIndex, -1);
        QVERIFY(plate->locked);
        QVERIFY(plate->text.isEmpty());
        QCOMPARE(argbOf(*plate->backgroundColor), Chrome::kPlateFill);
        verifyChromeReadsBack({title, label, plate}, {});
    }

    // The steps are 180 + 10 = 190 across and 52 + 10 = 62 down. Zero columns means as many
    // columns as labels, so four labels start at 760, 950, 1140 and 1330 and the group stores 4.
    // With two columns the third label wraps to x 760, y 140 + 62 = 202.
    void buttonGrid_data()
    {
        QTest::addColumn<qint64>("columns");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("places");
        QTest::addColumn<qint64>("gridColumns");
        QTest::newRow("no columns: one row") << qint64(0) << QStringList{"A", "B", "C", "D"}
                                             << "760 140;950 140;1140 140;1330 140" << qint64(4);
        QTest::newRow("three in two columns") << qint64(2) << QStringList{"A", "B", "C"}
                                              << "760 140;950 140;760 202" << qint64(2);
    }

    void buttonGrid()
    {
        QFETCH(qint64, columns);
        QFETCH(QStringList, labels);
        QFETCH(QString, places);
        QFETCH(qint64, gridColumns);
        const ComponentPresetResult grid =
            Chrome::buttonGrid(test::letterIds(), {.color = Chrome::kAccentFill,
                                                   .columns = columns,
                                                   .labels = labels,
                                                   .groupName = QStringLiteral("Actions"),
                                                   .height = 52,
                                                   .width = 180,
                                                   .gap = 10,
                                                   .x0 = 760,
                                                   .y0 = 140});
        QCOMPARE(chromePlaces(grid.components), places);
        QCOMPARE(grid.group.gridColumns, std::optional<qint64>(gridColumns));
        // The buttons draw their ids first and the group last, so with 4 labels the group gets the
        // fifth id.
        QCOMPARE(grid.group.id, test::letterId(int(labels.size())));
        // Each button counts as having a custom label, because its text was given and not made
        // from the template; the group still stores the default template beside them.
        QCOMPARE(grid.group.customLabelIds, chromeIds(grid.components));
        QCOMPARE(grid.group.labelTemplate, QStringLiteral("Button {{labelIndex}}"));
        const auto &last = dynamic_cast<const ButtonComponent &>(*grid.components.last());
        QCOMPARE(argbOf(*last.textColor), Chrome::kTextColor);
        QCOMPARE(last.borderRadius, 10.0);
        // The z index counts up from 0 in label order, which makes it 3 for the fourth button.
        QCOMPARE(last.zIndex, labels.size() - 1);
        verifyChromeReadsBack(grid.components, {grid.group});
    }

    // The background is the first state colour, or the control fill when that colour is absent or
    // the list is empty; the second colour does not step in. A home value does not change this:
    // with home 1 the background is still the first colour, red. An empty home leaves the mappings
    // empty.
    void toggle_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QList<std::optional<quint32>>>("colors");
        QTest::addColumn<QString>("mappings");
        QTest::addColumn<quint32>("background");
        QTest::newRow("no home") << QString() << QList<std::optional<quint32>>{Chrome::kControlFill, Chrome::kGreen}
                                 << "{}" << Chrome::kControlFill;
        QTest::newRow("home 1") << QStringLiteral("1") << QList<std::optional<quint32>>{Chrome::kRed, std::nullopt}
                                << R"({"_templateHome":"1"})" << Chrome::kRed;
        QTest::newRow("first colour absent") << QString() << QList<std::optional<quint32>>{std::nullopt, Chrome::kRed}
                                             << "{}" << Chrome::kControlFill;
        QTest::newRow("no colours at all") << QString() << QList<std::optional<quint32>>() << "{}"
                                           << Chrome::kControlFill;
    }

    void toggle()
    {
        QFETCH(QString, home);
        QFETCH(QList<std::optional<quint32>>, colors);
        QFETCH(QString, mappings);
        QFETCH(quint32, background);
        const auto toggle = Chrome::toggle(test::letterIds(), {.home = home,
                                                               .stateColors = colors,
                                                               .labels = {QStringLiteral("Off"), QStringLiteral("On")},
                                                               .values = {QStringLiteral("0"), QStringLiteral("1")},
                                                               .variableId = QStringLiteral("v"),
                                                               .height = 48,
                                                               .width = 148,
                                                               .x = 10,
                                                               .y = 20});
        QCOMPARE(toJsonText(toggle->customValueMappings), mappings);
        QCOMPARE(argbOf(*toggle->backgroundColor), background);
        // The background list keeps the length it was given, 0 in the last row, and is not padded
        // to the number of states. The foreground list has one text colour per label regardless.
        QCOMPARE(toggle->stateBackgroundArgb.size(), colors.size());
        QCOMPARE(toggle->stateForegroundArgb, OptionalArgbs(2, qint64(Chrome::kTextColor)));
        // A toggle built here is tied to no command, yet the edge list still has one null entry
        // per state.
        QCOMPARE(toJsonText(optionalTextsJson(toggle->commandIdsOnEdge)), QStringLiteral("[null,null]"));
        QVERIFY(toggle->bold);
        QCOMPARE(toggle->fontSize, std::optional<double>(13));
        verifyChromeReadsBack({toggle}, {});
    }

    void slider()
    {
        const auto slider = Chrome::slider(Chrome::kBlue, test::letterIds(), QStringLiteral("vol"), 64, 100, 200);
        // The height of 340 and the z index of 2 are not among the arguments; they are the
        // builder's own values.
        QCOMPARE(slider->height, 340.0);
        QCOMPARE(slider->zIndex, 2);
        QVERIFY(slider->vertical && slider->showValue && slider->commandOnDragEnd);
        QCOMPARE(slider->valueSuffix, std::optional<QString>(QStringLiteral("%")));
        QCOMPARE(argbOf(*slider->activeTrackColor), Chrome::kBlue);
        QCOMPARE(argbOf(*slider->inactiveTrackColor), Chrome::kInactiveTrack);
        verifyChromeReadsBack({slider}, {});
    }

    // The home camera moves to the front and the others keep their order, so Hall gives Hall,
    // Lobby, Entrance, Parking. A name that is empty or not in the table leaves the order alone,
    // and Lobby serves as home.
    void cameraTile_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("not a camera") << "Garage" << QStringList{"Lobby", "Entrance", "Hall", "Parking"};
        QTest::newRow("empty") << "" << QStringList{"Lobby", "Entrance", "Hall", "Parking"};
        QTest::newRow("Hall") << "Hall" << QStringList{"Hall", "Lobby", "Entrance", "Parking"};
    }

    void cameraTile()
    {
        QFETCH(QString, home);
        QFETCH(QStringList, options);
        const CameraTile pair = Chrome::multiStreamCameraTile(test::letterIds(), {.home = home,
                                                                                  .label = QStringLiteral("Cam 2"),
                                                                                  .linearIndex = 1,
                                                                                  .zIndex = 4,
                                                                                  .height = 200,
                                                                                  .width = 320,
                                                                                  .x = 40,
                                                                                  .y = 100});
        // The variable first, then the tile, then its dropdown.
        QCOMPARE(pair.tile->variableId, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(pair.tile->id, QStringLiteral("b"));
        QCOMPARE(pair.dropdown->id, QStringLiteral("c"));
        // Tile and dropdown must share one variable; otherwise picking a camera in the dropdown
        // would not change the value the tile uses.
        QCOMPARE(pair.dropdown->variableId, pair.tile->variableId);
        QCOMPARE(pair.dropdown->options, options);
        // The stored home is the first option, so for the unknown "Garage" it is Lobby and not the
        // name passed in.
        QCOMPARE(toJsonText(pair.dropdown->customValueMappings),
                 QStringLiteral(R"({"_templateHome":"%1"})").arg(options.first()));
        // The dropdown starts 4 below the tile: 100 + 200 + 4 = 304. Its z index is one above the
        // tile's, 4 + 1 = 5.
        QCOMPARE(chromePlaces({pair.tile, pair.dropdown}), QStringLiteral("40 100;40 304"));
        QCOMPARE(pair.dropdown->height, 36.0);
        QCOMPARE(pair.dropdown->zIndex, 5);
        QCOMPARE(pair.tile->streamUrlByValue, Chrome::cameraTable());
        QStringList actionLabels;
        for (const LayoutActionItem &action : pair.tile->tapActions) {
            actionLabels << action.label;
            QCOMPARE(action.setVariableId, std::optional<QString>(QStringLiteral("a")));
            QCOMPARE(action.setVariableValue, Json(action.label));
            // A tap action sets the shared variable and does nothing else, so the other action
            // targets must stay empty.
            QVERIFY(!action.commandId && !action.macroId && !action.targetPageId && !action.openDeviceId);
        }
        // The tap actions keep the table's order whichever camera is home; the home moves to the
        // front in the dropdown options alone.
        QCOMPARE(actionLabels, QStringList({"Lobby", "Entrance", "Hall", "Parking"}));
        verifyChromeReadsBack({pair.tile, pair.dropdown}, {});
    }

    void outputSourceDropdowns()
    {
        const TemplateChromeSet set = Chrome::outputSourceDropdownMatrix(
            test::letterIds(), Chrome::sampleMatrixOutputs(3), Chrome::sampleMatrixSources(4));
        // Each output draws an id for its variable and then one for its dropdown. Three outputs
        // use a to f, with components b, d and f, and the group comes last with g.
        QCOMPARE(chromeIds(set.components), QStringList({"b", "d", "f"}));
        QCOMPARE(chromePlaces(set.components), QStringLiteral("40 140;320 140;40 222"));
        const auto &third = dynamic_cast<const DropdownWithLabelComponent &>(*set.components[2]);
        QCOMPARE(third.label, QStringLiteral("Out 3"));
        QCOMPARE(third.variableId, std::optional<QString>(QStringLiteral("e")));
        QCOMPARE(third.options, QStringList({"Src 1", "Src 2", "Src 3", "Src 4"}));
        // With two columns, output index 2 falls in row 2 / 2 = 1 and column 2 % 2 = 0, which is
        // why the third place is back at x 40, one step of 82 lower.
        QCOMPARE(toJsonText(groupIndexValuesJson(third.groupIndexValues)),
                 QStringLiteral(R"({"index":2,"rowIndex":1,"colIndex":0})"));
        QCOMPARE(set.groups.size(), 1);
        QCOMPARE(set.groups[0].id, QStringLiteral("g"));
        QCOMPARE(set.groups[0].childType, GroupChildType::dropdownWithLabel);
        QCOMPARE(set.groups[0].gridColumns, std::optional<qint64>(2));
        verifyChromeReadsBack(set.components, set.groups);
    }

    // Four outputs and four sources give 4 headers and then 4 rows of 5, a label and its four
    // buttons, with one group per row. Centred text is what tells a header from a row label in the
    // count.
    void crosspointMatrix()
    {
        const TemplateChromeSet set = Chrome::crosspointTapMatrix(test::letterIds(), Chrome::sampleMatrixOutputs(4),
                                                                  Chrome::sampleMatrixSources(4));
        int headers = 0, labels = 0, buttons = 0;
        for (const ComponentPtr &component : set.components) {
            if (auto *text = dynamic_cast<const TextComponent *>(component.get()))
                ++(text->alignment == QLatin1String("center") ? headers : labels);
            else if (dynamic_cast<const ButtonComponent *>(component.get()))
                ++buttons;
        }
        QCOMPARE(headers, 4);
        QCOMPARE(labels, 4);
        QCOMPARE(buttons, 16);
        QCOMPARE(set.groups.size(), 4);
        // Headers, then per row: label and its four buttons.
        const auto &button = dynamic_cast<const ButtonComponent &>(*set.components[4 + 3 * 5 + 1 + 2]);
        QCOMPARE(button.text, std::optional<QString>(QStringLiteral("Src 3")));
        QCOMPARE(button.zIndex, 14);
        QCOMPARE(toJsonText(groupIndexValuesJson(button.groupIndexValues)),
                 QStringLiteral(R"({"rowIndex":3,"colIndex":2,"index":14})"));
        QCOMPARE(chromePlaces({set.components[4 + 3 * 5 + 1 + 2]}), QStringLiteral("448 398"));
        const ButtonGroup &row = set.groups[3];
        QCOMPARE(row.name, QStringLiteral("Route Out 4"));
        // The buttons of one row share a variable and differ in selection value, so choosing a
        // source replaces the previous one for that output.
        QCOMPARE(row.sharedVariableId, button.variableId);
        QCOMPARE(button.selectionValue, std::optional<QString>(QStringLiteral("Src 3")));
        // The second index mapping carries the row's own number, 3 for the fourth output.
        QCOMPARE(row.indexMappings[1].indexValue, 3);
        QCOMPARE(row.componentIds.size(), 4);
        QCOMPARE(row.gridColumns, std::optional<qint64>(4));
        verifyChromeReadsBack(set.components, set.groups);
    }

    void matrixUtility()
    {
        const TemplateChromeSet set = Chrome::matrixUtilityChrome(test::letterIds(), 500);
        // The letters missing from this list went elsewhere: g and l to the two groups, h to the
        // variable of the first toggle. The first group therefore draws its id before the toggles
        // are built, and the second after them.
        QCOMPARE(chromeIds(set.components), QStringList({"a", "b", "c", "d", "e", "f", "i", "k"}));
        QCOMPARE(set.groups.size(), 2);
        QCOMPARE(set.groups[0].name, QStringLiteral("Matrix deck actions"));
        QCOMPARE(set.groups[0].id, QStringLiteral("g"));
        QCOMPARE(set.groups[1].name, QStringLiteral("Matrix deck toggles"));
        QCOMPARE(set.groups[1].id, QStringLiteral("l"));
        QCOMPARE(set.groups[1].componentIds, QStringList({"i", "k"}));
        const auto &lock = dynamic_cast<const ToggleButtonComponent &>(*set.components[6]);
        QCOMPARE(lock.variableId, std::optional<QString>(QStringLiteral("h")));
        QCOMPARE(toJsonText(lock.customValueMappings), QStringLiteral(R"({"_templateHome":"1"})"));
        // The last three components stand on one line at y 528, which is 28 below the 500 passed
        // in.
        QCOMPARE(chromePlaces(set.components.mid(5)), QStringLiteral("552 528;696 528;854 528"));
        verifyChromeReadsBack(set.components, set.groups);
    }

    void recolorAndOffset()
    {
        ComponentPresetResult mosaic = buildComponentPresetSync(QStringLiteral("tv_mosaic_1plus3"), test::letterIds());
        Chrome::offsetPreset(mosaic, 40, 120);
        QCOMPARE(chromePlaces(mosaic.components.mid(0, 2)), QStringLiteral("40 120;40 484"));
        // The move has to reach the layouts stored in the group as well as the components, or the
        // two would disagree about where a cell belongs. The entries are keyed by component id,
        // and at() throws if one is missing.
        const Json stored = mosaic.group.originalLayouts->at(mosaic.components[1]->id.toStdString());
        QCOMPARE(stored["x"].get<double>(), 40.0);
        QCOMPARE(stored["y"].get<double>(), 484.0);

        ComponentPresetResult pad = buildComponentPresetSync(QStringLiteral("dpad5"), test::letterIds());
        Chrome::recolorButtons(pad, Chrome::kAccentFill);
        // Applied to a preset that also holds dropdowns, the recolouring must leave those alone:
        // the mosaic's dropdown is still opaque black below.
        Chrome::recolorButtons(mosaic, Chrome::kAccentFill);
        for (const ComponentPtr &component : pad.components) {
            // The cast to a reference requires each component of this pad to be a button; another
            // type would end the loop with an exception.
            const auto &button = dynamic_cast<const ButtonComponent &>(*component);
            QCOMPARE(argbOf(*button.backgroundColor), Chrome::kAccentFill);
            QCOMPARE(argbOf(*button.textColor), Chrome::kTextColor);
            QCOMPARE(button.borderRadius, 10.0);
        }
        const auto &dropdown = dynamic_cast<const DropdownWithLabelComponent &>(*mosaic.components[1]);
        QCOMPARE(argbOf(*dropdown.backgroundColor), 0xFF000000u);
        verifyChromeReadsBack(pad.components, {pad.group});
    }
};

// This macro defines main, so each test source with one has to be built as a program of its own.
QTEST_GUILESS_MAIN(TestComponentPresetsTemplateChrome)
#include "tst_component_presets_template_chrome.moc"
