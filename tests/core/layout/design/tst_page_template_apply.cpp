// Placing a page template onto a page: fresh ids, cleared commands, moved
// and seeded variables, groups rewritten or dropped, the design target in
// the metadata, and a page that held components before.
#include "core/common/json.h"
#include "core/layout/design/templates/page_template_apply.h"
#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

#include <QSet>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Applies page templates to pages of an in-memory layout and checks what ends up on the page and
// in the layout's variables, groups and metadata. A slot makes a LayoutModel, adds an empty page
// with applyPage, which the layout and the caller then share, and passes both with a definition to
// applyPageTemplate. New ids aren't predictable, so the checks follow references, for instance
// from a component to its variable and on to that variable's value. Built-in templates cover
// realistic pages, and handMadeTemplate gathers the odd cases in one small page.
PagePtr applyPage(LayoutModel &layout, const QString &id)
{
    auto page = std::make_shared<OperationPage>(id, QStringLiteral("New"));
    layout.pages << page;
    return page;
}

Json applyVariableValue(const LayoutModel &layout, const std::optional<QString> &id)
{
    // A plain search by id. An empty id or one that no variable has falls through to the text
    // "<missing>", so a broken reference shows up as a failed comparison with a readable value.
    for (const auto &variable : layout.variables)
        if (id && variable->id == *id)
            return variable->value();
    return Json("<missing>");
}

// One template page: an empty text and a dropdown on variable "v", a toggle on
// "t" marked "1", a stream tile whose tap action sets "v" and sends a
// command, a button selecting "x" on "s", and a group of nothing on the page.
PageTemplateDefinition handMadeTemplate(const QString &designTargetId)
{
    auto page = std::make_shared<OperationPage>(QStringLiteral("tp"), QStringLiteral("Hand made"));
    auto text = std::make_shared<TextComponent>(QStringLiteral("c1"), QString(), 0, 0, 100, 20);
    // Text and dropdown name the same variable, so after placing they must still share one, under
    // a new id.
    text->variableId = QStringLiteral("v");
    auto dropdown = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("c2"), QStringLiteral("Src"),
                                                                 QStringList{"A", "B"}, 0, 30, 100, 40);
    dropdown->variableId = QStringLiteral("v");
    dropdown->commandId = QStringLiteral("cmd");
    auto toggle = std::make_shared<ToggleButtonComponent>(QStringLiteral("c3"), QStringList{"Off", "On"},
                                                          QStringList{"0", "1"}, OptionalTexts{QStringLiteral("cmd"), std::nullopt},
                                                          0, 80, 100, 40);
    toggle->variableId = QStringLiteral("t");
    // The mark names the value the toggle's variable starts with; "1" differs from the first
    // option value "0", so the two can't be confused.
    toggle->customValueMappings = {{"_templateHome", "1"}};
    auto tile = std::make_shared<RTSPComponent>(QStringLiteral("c4"), StreamUrlMap{}, 0, 130, 160, 90);
    LayoutActionItem pick(QStringLiteral("Pick"));
    // The action refers to the variable as well, so its id has to move along with the dropdown's,
    // while the value "B" stays as it is.
    pick.setVariableId = QStringLiteral("v");
    pick.setVariableValue = "B";
    pick.commandId = QStringLiteral("cmd");
    pick.macroId = QStringLiteral("m");
    tile->tapActions = {pick};
    auto button = std::make_shared<ButtonComponent>(QStringLiteral("c5"), QStringLiteral("X"), 0, 240, 60, 40);
    button->variableId = QStringLiteral("s");
    // The blanks around x are deliberate input: the variable is expected to start with "x",
    // without them.
    button->selectionValue = QStringLiteral(" x ");
    button->commandId = QStringLiteral("cmd");
    // The order counts, because handMade() picks the placed components by position, 0 for the text
    // up to 4 for the button.
    page->components = {text, dropdown, toggle, tile, button};

    ButtonGroup kept;
    kept.id = QStringLiteral("g1");
    // "gone" names no component of the page. It sits after the real member here and before it in
    // the label list, so dropping it is checked at either end.
    kept.componentIds = {QStringLiteral("c5"), QStringLiteral("gone")};
    kept.customLabelIds = {QStringLiteral("gone"), QStringLiteral("c5")};
    kept.sharedCommandId = QStringLiteral("cmd");
    kept.commandTemplate = QStringLiteral("SEND");
    // Stores the button's layout under its template id, an entry that has to move to the new id
    // when the template is placed.
    kept.storeOriginalLayouts({button});
    ButtonGroup empty;
    empty.id = QStringLiteral("g2");
    // The only member isn't on the page, so nothing would be left of this group and it is expected
    // to disappear.
    empty.componentIds = {QStringLiteral("elsewhere")};

    PageTemplateDefinition definition;
    definition.entry.id = QStringLiteral("hand");
    definition.entry.designTargetId = designTargetId;
    definition.page = page;
    definition.buttonGroups = {kept, empty};
    return definition;
}

} // namespace

// The slots build their own LayoutModel, so they can run alone and in any order.
class TestPageTemplateApply : public QObject
{
    Q_OBJECT

private slots:
    void twiceIsDisjoint()
    {
        LayoutModel layout;
        const PageTemplateDefinition audio = buildAudioMatrixTemplate();
        const PagePtr first = applyPage(layout, QStringLiteral("p1"));
        const PagePtr second = applyPage(layout, QStringLiteral("p2"));
        applyPageTemplate(layout, *first, audio);
        // Taken between the two calls so the second one can be measured: it must add just as many
        // variables again, not reuse the first page's.
        const qsizetype variablesAfterFirst = layout.variables.size();
        applyPageTemplate(layout, *second, audio);
        QCOMPARE(layout.variables.size(), 2 * variablesAfterFirst);
        QSet<QString> firstIds, secondIds;
        for (const ComponentPtr &c : first->components)
            firstIds.insert(c->id);
        for (const ComponentPtr &c : second->components)
            secondIds.insert(c->id);
        // Both pages come from the same const definition, yet may not share a single component id;
        // otherwise a reference could reach the wrong page.
        QVERIFY(!firstIds.intersects(secondIds));
        QSet<QString> groupIds, variableIds;
        for (const ButtonGroup &group : layout.buttonGroups)
            groupIds.insert(group.id);
        for (const auto &variable : layout.variables)
            variableIds.insert(variable->id);
        // A set drops duplicates, so equal sizes prove that the group ids are unique across both
        // pages. The next line does the same for variables.
        QCOMPARE(groupIds.size(), layout.buttonGroups.size());
        QCOMPARE(variableIds.size(), layout.variables.size());
        QCOMPARE(first->name, QStringLiteral("Audio matrix"));
        QVERIFY(layout.infiniteCanvasMode);
    }

    void crosspointRows()
    {
        LayoutModel layout;
        const PagePtr page = applyPage(layout, QStringLiteral("p"));
        const PageTemplateApplyResult result = applyPageTemplate(layout, *page, buildVideoMatrixCrosspointTemplate());
        QCOMPARE(result.groups.size(), 6);
        QCOMPARE(result.componentCount, page->components.size());
        // The first four of the six groups are the routing rows, one per output; the other two
        // hold no crosspoints and are left out.
        for (int row = 0; row < 4; ++row) {
            const ButtonGroup &group = result.groups[row];
            QVERIFY(group.sharedVariableId);
            // The built-in ids begin with "tpl_", so a group still carrying that prefix would
            // point at the template's variable instead of the placed one.
            QVERIFY(!group.sharedVariableId->startsWith(QStringLiteral("tpl_")));
            QCOMPARE(applyVariableValue(layout, group.sharedVariableId), Json("Src 1"));
            // Follows each member id to a component on the page, then compares variables. Group
            // and buttons have to be rewritten to the same new id, or a press would not show in
            // its row.
            for (const QString &member : group.componentIds) {
                const auto it = std::find_if(page->components.cbegin(), page->components.cend(),
                                             [&member](const ComponentPtr &c) { return c->id == member; });
                QVERIFY(it != page->components.cend());
                QCOMPARE(dynamic_cast<const ButtonComponent &>(**it).variableId, group.sharedVariableId);
            }
        }
    }

    void seededValues_data()
    {
        // An index into buildBuiltinPageTemplates(), so a change in that list's order needs a
        // change here.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("video outputs") << 0 << "dropdownWithLabel"
                                       << QStringList{"Src 1", "Src 1", "Src 1", "Src 1", "Src 1", "Src 1", "Src 1", "Src 1"};
        QTest::newRow("nvr cameras") << 5 << "rtsp" << QStringList{"Lobby", "Entrance", "Hall", "Parking"};
        // The list alternates mute and solo for six zones, then has two more toggles: zone 1 gives
        // "1","0", zone 2 gives "0","1", and the last pair is "1","0".
        QTest::newRow("audio toggles") << 2 << "toggleButton"
                                       << QStringList{"1", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0"};
    }

    void seededValues()
    {
        QFETCH(int, which);
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        LayoutModel layout;
        const PagePtr page = applyPage(layout, QStringLiteral("p"));
        applyPageTemplate(layout, *page, buildBuiltinPageTemplates()[which]);
        QStringList seen;
        // Walks the page in component order, so the expected lists fix the order as well as the
        // values.
        for (const ComponentPtr &component : page->components)
            if (component->type == type)
                seen << applyVariableValue(layout, componentVariableId(*component)).get<QString>();
        QCOMPARE(seen, values);
    }

    void handMade()
    {
        LayoutModel layout;
        const PagePtr page = applyPage(layout, QStringLiteral("p"));
        const PageTemplateApplyResult result = applyPageTemplate(layout, *page, handMadeTemplate(QStringLiteral("ipad_air")));
        QCOMPARE(page->name, QStringLiteral("Hand made"));
        QCOMPARE(page->components.size(), 5);
        const auto &text = dynamic_cast<const TextComponent &>(*page->components[0]);
        const auto &dropdown = dynamic_cast<const DropdownWithLabelComponent &>(*page->components[1]);
        const auto &toggle = dynamic_cast<const ToggleButtonComponent &>(*page->components[2]);
        const auto &tile = dynamic_cast<const RTSPComponent &>(*page->components[3]);
        const auto &button = dynamic_cast<const ButtonComponent &>(*page->components[4]);
        // The variable must exist and no longer be called "v"; the next line then ties the text to
        // the same new id.
        QVERIFY(dropdown.variableId && *dropdown.variableId != QLatin1String("v"));
        QCOMPARE(text.variableId, dropdown.variableId);
        QVERIFY(!dropdown.commandId && !button.commandId);
        QCOMPARE(toJsonText(optionalTextsJson(toggle.commandIdsOnEdge)), QStringLiteral("[null,null]"));
        QCOMPARE(tile.tapActions.size(), 1);
        QCOMPARE(tile.tapActions[0].setVariableId, dropdown.variableId);
        QCOMPARE(tile.tapActions[0].setVariableValue, Json("B"));
        // Commands and macros are cleared inside tap actions too, while the variable change above
        // survives.
        QVERIFY(!tile.tapActions[0].commandId && !tile.tapActions[0].macroId);
        // The toggle's mark and the first option; the button fills its blank variable.
        QCOMPARE(applyVariableValue(layout, toggle.variableId), Json("1"));
        // The dropdown has no mark, so its first option, "A", is used. The tap action's "B" is
        // only what a tap would set and doesn't count as a start value.
        QCOMPARE(applyVariableValue(layout, dropdown.variableId), Json("A"));
        QCOMPARE(applyVariableValue(layout, button.variableId), Json("x"));

        QCOMPARE(result.groups.size(), 1);
        const ButtonGroup &group = result.groups[0];
        // The member list holds the button's new id alone: "c5" was translated and "gone" was
        // dropped.
        QCOMPARE(group.componentIds, QStringList{button.id});
        QCOMPARE(group.customLabelIds, QStringList{button.id});
        QVERIFY(!group.sharedCommandId);
        QVERIFY(group.commandTemplate.isEmpty());
        // The saved layout must be found under the new id, and the size check below shows that the
        // old "c5" entry didn't stay beside it.
        QVERIFY(group.originalLayouts->contains(button.id.toStdString()));
        QCOMPARE(group.originalLayouts->size(), std::size_t(1));
        QCOMPARE(layout.buttonGroups.size(), 1);
        // The target is written with four keys only. The inch mark in the label is a double quote,
        // hence the escaped backslash and quote in this literal.
        const char *target = "{\"id\":\"ipad_air\",\"label\":\"iPad Air 10.9\\\"\",\"width\":1180.0,\"height\":820.0}";
        QCOMPARE(toJsonText(layout.metadata->at("designTarget")), QString::fromUtf8(target));
        QCOMPARE(layout.metadata->size(), std::size_t(1));
    }

    // The stream seeding comes first and a selection fills only a blank
    // variable; a toggle's mark wins over any value.
    void seedingOrder()
    {
        // Two variables are each shared by two components that would start them differently. On
        // "v" the tile and the camera dropdown both list "A" first, but the dropdown is marked
        // "B". On "t" the level dropdown's first option is "0", but the toggle is marked "1".
        auto page = std::make_shared<OperationPage>(QStringLiteral("tp"), QStringLiteral("Order"));
        auto tile = std::make_shared<RTSPComponent>(QStringLiteral("c1"), StreamUrlMap{{"A", ""}, {"B", ""}}, 0, 0, 160, 90);
        tile->variableId = QStringLiteral("v");
        auto camera = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("c2"), QStringLiteral("Cam"),
                                                                   QStringList{"A", "B"}, 0, 100, 100, 40);
        camera->variableId = QStringLiteral("v");
        camera->customValueMappings = {{"_templateHome", "B"}};
        auto level = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("c3"), QStringLiteral("Level"),
                                                                  QStringList{"0", "1"}, 0, 150, 100, 40);
        level->variableId = QStringLiteral("t");
        auto toggle = std::make_shared<ToggleButtonComponent>(QStringLiteral("c4"), QStringList{"Off", "On"},
                                                              QStringList{"0", "1"}, OptionalTexts{}, 0, 200, 100, 40);
        toggle->variableId = QStringLiteral("t");
        toggle->customValueMappings = {{"_templateHome", "1"}};
        // The level dropdown stands before the toggle on purpose, so its "0" is a competing value
        // that the toggle's mark has to beat.
        page->components = {tile, camera, level, toggle};
        PageTemplateDefinition definition;
        definition.entry.id = QStringLiteral("order");
        definition.page = page;

        LayoutModel layout;
        // Metadata that is already there has to survive; only the design target is added to it.
        layout.metadata = Json{{"keep", true}};
        const PagePtr target = applyPage(layout, QStringLiteral("p"));
        applyPageTemplate(layout, *target, definition);
        // The result is the marked "B" and not "A", the first name of both the tile and the
        // dropdown.
        QCOMPARE(applyVariableValue(layout, componentVariableId(*target->components[0])), Json("B"));
        QCOMPARE(applyVariableValue(layout, componentVariableId(*target->components[3])), Json("1"));
        // The definition names no design target, so only an empty id is written. "keep" stays in
        // front, which shows that keys are held in insertion order, not sorted.
        QCOMPARE(toJsonText(*layout.metadata), QStringLiteral("{\"keep\":true,\"designTarget\":{\"id\":\"\"}}"));
    }

    // What the page held before leaves with its variables and memberships.
    void replacesEarlierComponents()
    {
        LayoutModel layout;
        const PagePtr page = applyPage(layout, QStringLiteral("p"));
        // The second call below targets the same page, so everything the crosspoint template
        // brought has to go before the NVR content counts.
        applyPageTemplate(layout, *page, buildVideoMatrixCrosspointTemplate());
        applyPageTemplate(layout, *page, buildNvrTemplate());
        QSet<QString> onPage;
        for (const ComponentPtr &component : page->components)
            onPage.insert(component->id);
        // A group left over from the first template would still list components that are no longer
        // on the page.
        for (const ButtonGroup &group : layout.buttonGroups)
            for (const QString &member : group.componentIds)
                QVERIFY2(onPage.contains(member), qPrintable(group.name));
        // Variables without an owning component are passed over; this check covers only those that
        // name one.
        for (const auto &variable : layout.variables)
            if (variable->componentId)
                QVERIFY2(onPage.contains(*variable->componentId), qPrintable(variable->id));
        // Three groups are the NVR template's own. Had the six crosspoint groups stayed, there
        // would be nine.
        QCOMPARE(layout.buttonGroups.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestPageTemplateApply)
#include "tst_page_template_apply.moc"
