// The integrity analysis over a fixture of damaged layouts, one damage per
// row: each gives its messages, and each fix and remap the recovery screen
// offers for it turns the layout into one that analyses clean.
#include "core/app/app_context.h"
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/analysis/layout_recovery_fixes.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"
#include "support/quoted_json.h"
#include "support/sandbox.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::jq;

namespace {

LayoutCommand command(const QString &id, const QString &name)
{
    LayoutCommand result;
    result.id = id;
    result.name = name;
    return result;
}

MacroStep step(std::function<void(MacroStep &)> fill)
{
    MacroStep result;
    fill(result);
    return result;
}

// A layout whose every kind of reference leads somewhere: the rows damage it.
// Page p1 holds, in order: b1 b2 d1 dl1 r1 t1 tg1 x1 s1 pm1 pj1 pjd1.
Json healthyLayout()
{
    LayoutModel layout = LayoutModel::empty();
    layout.pages.first()->id = QStringLiteral("p1");
    layout.pages.append(std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Second")));
    layout.commands = {command("c1", "Power"), command("c2", "Input"), command("c3", "Login")};
    layout.commands[1].folderId = QStringLiteral("f1");
    layout.commandFolders = {{QStringLiteral("f1"), QStringLiteral("Main")}};
    layout.commandOrder = {QStringLiteral("f:f1"), QStringLiteral("c:c1")};
    layout.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v1"), QStringLiteral("Input"),
                                                             VariableType::string, Json("")));
    LayoutMacro startup;
    startup.id = QStringLiteral("m1");
    startup.name = QStringLiteral("Startup");
    startup.steps = {step([](MacroStep &s) { s.commandId = QStringLiteral("c1"); }),
                     step([](MacroStep &s) {
                         s.stepType = QStringLiteral("pageJump");
                         s.targetPageId = QStringLiteral("p2");
                     }),
                     step([](MacroStep &s) { s.macroId = QStringLiteral("m2"); })};
    LayoutMacro nested;
    nested.id = QStringLiteral("m2");
    nested.name = QStringLiteral("Nested");
    nested.steps = {step([](MacroStep &s) {
        s.stepType = QStringLiteral("loop");
        s.bodySteps = QList<MacroStep>{step([](MacroStep &inner) { inner.commandId = QStringLiteral("c1"); })};
    })};
    layout.macros = {startup, nested};

    QList<ComponentPtr> &components = layout.pages.first()->components;
    for (const char *id : {"b1", "b2"}) {
        auto button = std::make_shared<ButtonComponent>(QString::fromLatin1(id), QStringLiteral("B"));
        button->commandId = QStringLiteral("c1");
        button->macroId = QStringLiteral("m1");
        button->variableId = QStringLiteral("v1");
        button->groupIndexValues = GroupIndexValues{{QStringLiteral("i"), components.size()}};
        components.append(button);
    }
    auto dropdown = std::make_shared<DropdownComponent>(QStringLiteral("d1"), QStringList{"a", "b"});
    dropdown->commandId = QStringLiteral("c1");
    dropdown->variableId = QStringLiteral("v1");
    auto labelled = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("dl1"));
    labelled->commandId = QStringLiteral("c1");
    labelled->macroId = QStringLiteral("m1");
    labelled->variableId = QStringLiteral("v1");
    auto radio = std::make_shared<RadioGroupComponent>(QStringLiteral("r1"), QStringList{"a", "b"}, QStringLiteral("v1"));
    radio->commandId = QStringLiteral("c1");
    radio->macroId = QStringLiteral("m1");
    auto toggle = std::make_shared<ToggleButtonComponent>(QStringLiteral("t1"), QStringList{"Off", "On"},
                                                          QStringList{"0", "1"},
                                                          OptionalTexts{QStringLiteral("c1"), std::nullopt});
    toggle->variableId = QStringLiteral("v1");
    auto toggleGroup = std::make_shared<ToggleGroupComponent>(QStringLiteral("tg1"), QStringList{"1", "2"});
    toggleGroup->variableId = QStringLiteral("v1");
    auto text = std::make_shared<TextComponent>(QStringLiteral("x1"), QStringLiteral("T"));
    text->variableId = QStringLiteral("v1");
    auto stream = std::make_shared<RTSPComponent>(QStringLiteral("s1"));
    stream->variableId = QStringLiteral("v1");
    LayoutActionItem tap;
    tap.commandId = QStringLiteral("c1");
    tap.targetPageId = QStringLiteral("p2");
    stream->tapActions = {tap};
    auto menu = std::make_shared<PopupMenuComponent>(QStringLiteral("pm1"));
    LayoutActionItem first(QStringLiteral("A"));
    first.commandId = QStringLiteral("c1");
    LayoutActionItem second(QStringLiteral("B"));
    second.targetPageId = QStringLiteral("p2");
    second.macroId = QStringLiteral("m1");
    second.setVariableId = QStringLiteral("v1");
    second.commandId = QStringLiteral("c2");
    menu->items = {first, second};
    auto jump = std::make_shared<PageJumpButtonComponent>(QStringLiteral("pj1"));
    jump->targetPageId = QStringLiteral("p2");
    jump->macroId = QStringLiteral("m1");
    auto jumpList = std::make_shared<PageJumpDropdownComponent>(QStringLiteral("pjd1"));
    jumpList->pageIds = {QStringLiteral("p1"), QStringLiteral("p2")};
    jumpList->macroId = QStringLiteral("m1");
    components << dropdown << labelled << radio << toggle << toggleGroup << text << stream << menu << jump << jumpList;

    ButtonGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Inputs");
    group.componentIds = {QStringLiteral("b1"), QStringLiteral("b2")};
    group.sharedCommandId = QStringLiteral("c1");
    group.sharedMacroId = QStringLiteral("m1");
    group.sharedVariableId = QStringLiteral("v1");
    layout.addGroup(group);
    return layout.toJson();
}

QSet<QString> pageIdSet(const LayoutModel &layout)
{
    QSet<QString> ids;
    for (const PagePtr &page : layout.pages)
        ids.insert(page->id);
    return ids;
}

ComponentPtr componentById(const LayoutModel &layout, const std::optional<QString> &id)
{
    for (const ComponentPtr &component : layout.allComponents())
        if (component->id == id)
            return component;
    return nullptr;
}

// What the recovery screen does for an issue with the fix the user picked.
bool applyFix(const QString &fix, LayoutModel &layout, const LayoutIssue &issue, const QSet<QString> &commands,
              const QSet<QString> &macros)
{
    using C = LayoutIssueCategory;
    const ComponentPtr component = componentById(layout, issue.componentId);
    if (fix == QLatin1String("safe"))
        return LayoutRecoveryFixes::applySafeFixes(layout, commands) > 0;
    if (fix == QLatin1String("allPages"))
        return LayoutRecoveryFixes::clearAllMissingPageIdsEverywhere(layout, pageIdSet(layout)) > 0;
    if (fix == QLatin1String("allCommands"))
        return LayoutRecoveryFixes::clearAllMissingCommandIdsEverywhere(layout, commands) > 0;
    if (fix == QLatin1String("removeComponent")) {
        const int before = int(layout.allComponents().size());
        LayoutRecoveryFixes::removeComponent(layout, issue.componentId.value_or(QString()));
        return layout.allComponents().size() < before;
    }
    if (fix == QLatin1String("create")) {
        if (issue.category == C::missingVariable)
            return LayoutRecoveryFixes::createMissingVariable(layout, *issue.variableId, QString(), issue.pageId,
                                                              issue.componentId);
        const std::optional<QString> folder =
            issue.folderId ? issue.folderId
                           : LayoutRecoveryFixes::folderIdFromFolderOrderEntry(issue.commandOrderEntry.value_or(""));
        return folder && LayoutRecoveryFixes::createMissingCommandFolder(
                             layout, *folder, QStringLiteral("Recovered (%1)").arg(*folder));
    }
    switch (issue.category) { // clearing the reference
    case C::missingPage:
        return LayoutRecoveryFixes::clearMissingPageRefForIssue(layout, issue);
    case C::reauthCommandMissing:
        return LayoutRecoveryFixes::clearReauthCommandId(layout, *issue.commandId);
    case C::missingVariable:
        return issue.groupId ? LayoutRecoveryFixes::clearGroupSharedVariable(layout, *issue.groupId, *issue.variableId)
                             : LayoutRecoveryFixes::clearMissingVariableRef(layout, *issue.componentId,
                                                                            *issue.variableId);
    case C::missingMacro:
        if (issue.groupId)
            return LayoutRecoveryFixes::clearGroupSharedMacro(layout, *issue.groupId, macros);
        return component && LayoutRecoveryFixes::clearCommandRefsOnComponent(*component, commands, macros);
    case C::missingCommand:
    case C::buttonGroupMissingSharedCommand:
        if (issue.groupId)
            return LayoutRecoveryFixes::clearGroupSharedCommand(layout, *issue.groupId, commands);
        return component && LayoutRecoveryFixes::clearCommandRefsOnComponent(*component, commands, macros);
    case C::invalidCommandFolder:
        return LayoutRecoveryFixes::clearInvalidCommandFolderAssignment(layout, *issue.commandId);
    case C::commandOrderStaleEntry:
        return LayoutRecoveryFixes::removeCommandOrderEntries(layout, {*issue.commandOrderEntry}) > 0;
    default:
        return false;
    }
}

struct Analysed
{
    LayoutIssues issues;
    QSet<QString> commands;
    QSet<QString> macros;
};

Analysed analyse(const LayoutModel &layout)
{
    Analysed result;
    result.commands = mergedKnownCommandIds(layout, Json::object(), Json::object());
    result.macros = LayoutIntegrityAnalyzer::macroIdsFromLayout(layout);
    result.issues = LayoutIntegrityAnalyzer::analyze(layout, result.commands, result.macros);
    return result;
}

QStringList messagesOf(const LayoutIssues &issues)
{
    QStringList messages;
    for (const LayoutIssue &issue : issues)
        messages.append(issue.message);
    return messages;
}

LayoutModel damaged(const QString &patch)
{
    return LayoutModel::fromJson(healthyLayout().patch(jq(patch)));
}

} // namespace

class TestLayoutIntegrity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void healthyLayoutAnalysesClean()
    {
        QCOMPARE(messagesOf(analyse(LayoutModel::fromJson(healthyLayout())).issues), QStringList());
        QVERIFY(analyse(LayoutModel::fromJson(Json::object())).issues.isEmpty());
    }

    void damage_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("fix");     // see applyFix; "clear" clears the reference
        QTest::addColumn<QString>("remapTo"); // empty: no remap applies; "-": not tried
        const auto at = [](const QString &path, const QString &value) {
            return QStringLiteral("[{'op':'add','path':'%1','value':%2}]").arg(path, value);
        };
        const QString component = QStringLiteral("/pages/0/components/%1/%2");

        QTest::newRow("command in a missing folder")
            << at("/commands/1/folderId", "'gone'") << QStringList{"Command \"Input\" references missing folder id gone."}
            << "create" << "";
        QTest::newRow("command in a missing folder, assignment cleared")
            << at("/commands/1/folderId", "'gone'") << QStringList{"Command \"Input\" references missing folder id gone."}
            << "clear" << "";
        QTest::newRow("missing re-authentication command")
            << at("/commands/0/reauthCommandId", "'gone'")
            << QStringList{"Command \"Power\" reauthCommandId \"gone\" is not in the command library."} << "clear"
            << "c3";
        QTest::newRow("order names a missing folder")
            << at("/commandOrder/-", "'f:gone'") << QStringList{"commandOrder references missing folder id \"gone\"."}
            << "create" << "";
        QTest::newRow("order names an empty folder id")
            << at("/commandOrder/-", "'f:'") << QStringList{"commandOrder references missing folder id \"\"."}
            << "clear" << "";
        QTest::newRow("order names a missing command")
            << at("/commandOrder/-", "'c:gone'")
            << QStringList{"commandOrder references missing command id \"gone\" (not in merged library)."} << "safe"
            << "c2";
        QTest::newRow("button command and override")
            << "[{'op':'add','path':'/pages/0/components/0/commandId','value':'gone'},"
               "{'op':'add','path':'/pages/0/components/0/overrideCommandId','value':'gone'}]"
            << QStringList{"Button references missing command id \"gone\" on button \"b1\".",
                           "overrideCommandId references missing command id \"gone\" on button \"b1\"."}
            << "clear" << "c2";
        QTest::newRow("button macro") << at(component.arg(0).arg("macroId"), "'gone'")
                                      << QStringList{"Button references missing macro id \"gone\" on button \"b1\"."}
                                      << "clear" << "m2";
        QTest::newRow("button variable")
            << at(component.arg(0).arg("variableId"), "'gone'")
            << QStringList{"Button references missing variable id \"gone\" on button \"b1\"."} << "create" << "v1";
        QTest::newRow("dropdown command")
            << at(component.arg(2).arg("commandId"), "'gone'")
            << QStringList{"Dropdown references missing command id \"gone\" on dropdown \"d1\"."} << "allCommands"
            << "c1";
        QTest::newRow("labelled dropdown macro")
            << at(component.arg(3).arg("macroId"), "'gone'")
            << QStringList{"DropdownWithLabel references missing macro id \"gone\" on dropdownWithLabel \"dl1\"."}
            << "clear" << "m1";
        QTest::newRow("radio group variable")
            << at(component.arg(4).arg("variableId"), "'gone'")
            << QStringList{"RadioGroup references missing variable id \"gone\" on radioGroup \"r1\"."} << "create"
            << "v1";
        QTest::newRow("toggle edge command")
            << at(component.arg(5).arg("commandIdsOnEdge/1"), "'gone'")
            << QStringList{"ToggleButton edge references missing command id \"gone\" on toggleButton \"t1\"."}
            << "clear" << "c2";
        QTest::newRow("toggle group variable")
            << at(component.arg(6).arg("variableId"), "'gone'")
            << QStringList{"ToggleGroup references missing variable id \"gone\" on toggleGroup \"tg1\"."} << "clear"
            << "v1";
        QTest::newRow("text variable") << at(component.arg(7).arg("variableId"), "'gone'")
                                       << QStringList{"Text references missing variable id \"gone\" on text \"x1\"."}
                                       << "clear" << "v1";
        QTest::newRow("stream variable")
            << at(component.arg(8).arg("variableId"), "'gone'")
            << QStringList{"RTSP references missing variable id \"gone\" on rtsp \"s1\"."} << "clear" << "v1";
        QTest::newRow("stream tap page") << at(component.arg(8).arg("tapActions/0/targetPageId"), "'gone'")
                                         << QStringList{"RTSP tap action 1 references missing page id \"gone\"."}
                                         << "clear" << "";
        QTest::newRow("menu second action: page, command, macro, variable")
            << "[{'op':'add','path':'/pages/0/components/9/items/1/targetPageId','value':'gone'},"
               "{'op':'add','path':'/pages/0/components/9/items/1/commandId','value':'gone'},"
               "{'op':'add','path':'/pages/0/components/9/items/1/macroId','value':'gone'},"
               "{'op':'add','path':'/pages/0/components/9/items/1/setVariableId','value':'gone'}]"
            << QStringList{"PopupMenu action 2 references missing command id \"gone\" on popupMenu \"pm1\".",
                           "PopupMenu action 2 references missing macro id \"gone\" on popupMenu \"pm1\".",
                           "PopupMenu action 2 references missing variable id \"gone\" on popupMenu \"pm1\".",
                           "PopupMenu action 2 references missing page id \"gone\"."}
            << "clear" << "-";
        QTest::newRow("menu action page, all pages cleared")
            << at(component.arg(9).arg("items/1/targetPageId"), "'gone'")
            << QStringList{"PopupMenu action 2 references missing page id \"gone\"."} << "allPages" << "";
        QTest::newRow("menu action command remapped")
            << at(component.arg(9).arg("items/0/commandId"), "'gone'")
            << QStringList{"PopupMenu action 1 references missing command id \"gone\" on popupMenu \"pm1\"."}
            << "allCommands" << "c1";
        QTest::newRow("page jump target") << at(component.arg(10).arg("targetPageId"), "'gone'")
                                          << QStringList{"Page jump button references missing page id \"gone\"."}
                                          << "clear" << "";
        QTest::newRow("page jump macro")
            << at(component.arg(10).arg("macroId"), "'gone'")
            << QStringList{"PageJumpButton references missing macro id \"gone\" on pageJumpButton \"pj1\"."}
            << "clear" << "m2";
        QTest::newRow("page jump dropdown allow-list")
            << at(component.arg(11).arg("pageIds/1"), "'gone'")
            << QStringList{"Page jump dropdown allow-list references missing page id \"gone\"."} << "allPages" << "";
        QTest::newRow("page jump dropdown macro")
            << at(component.arg(11).arg("macroId"), "'gone'")
            << QStringList{"PageJumpDropdown references missing macro id \"gone\" on pageJumpDropdown \"pjd1\"."}
            << "clear" << "m1";
        QTest::newRow("group index values outside every group")
            << at(component.arg(2).arg("groupIndexValues"), "{'i':2}")
            << QStringList{"Component \"d1\" has group index values but is not in any button group."}
            << "removeComponent" << "";
        QTest::newRow("group lists deleted components")
            << at("/buttonGroups/0/componentIds/-", "'gone1'").replace("]", ",{'op':'add','path':'/buttonGroups/0/"
                                                                             "componentIds/-','value':'gone2'}]")
            << QStringList{"Button group \"Inputs\" (g1) lists missing component id(s): gone1, gone2."} << "safe"
            << "";
        QTest::newRow("group shared command")
            << at("/buttonGroups/0/sharedCommandId", "'gone'")
            << QStringList{"Button group \"Inputs\" sharedCommandId \"gone\" is not in the command library."}
            << "clear" << "";
        QTest::newRow("group shared macro")
            << at("/buttonGroups/0/sharedMacroId", "'gone'")
            << QStringList{"Button group \"Inputs\" sharedMacroId \"gone\" is not in the macro library."} << "clear"
            << "m2";
        QTest::newRow("group shared variable")
            << at("/buttonGroups/0/sharedVariableId", "'gone'")
            << QStringList{"Button group \"Inputs\" sharedVariableId \"gone\" is not defined."} << "clear" << "v1";
        QTest::newRow("macro step command") << at("/macros/0/steps/0/commandId", "'gone'")
                                            << QStringList{"Macro \"Startup\" step references missing command id \"gone\"."}
                                            << "allCommands" << "c2";
        QTest::newRow("nested macro step command")
            << at("/macros/1/steps/0/bodySteps/0/commandId", "'gone'")
            << QStringList{"Macro \"Nested\" step references missing command id \"gone\"."} << "allCommands" << "c1";
        QTest::newRow("macro step calls a missing macro")
            << at("/macros/0/steps/2/macroId", "'gone'")
            << QStringList{"Macro \"Startup\" step references missing macro id \"gone\"."} << "" << "m2";
        QTest::newRow("macro page jump step")
            << at("/macros/0/steps/1/targetPageId", "'gone'")
            << QStringList{"Macro \"Startup\" page-jump step references missing page id \"gone\"."} << "clear" << "";
        QTest::newRow("macro page jump step, all pages cleared")
            << at("/macros/0/steps/1/targetPageId", "'gone'")
            << QStringList{"Macro \"Startup\" page-jump step references missing page id \"gone\"."} << "allPages"
            << "";
    }

    void damage()
    {
        QFETCH(QString, patch);
        QFETCH(QStringList, messages);
        QFETCH(QString, fix);
        QFETCH(QString, remapTo);
        const Analysed found = analyse(damaged(patch));
        QCOMPARE(messagesOf(found.issues), messages);
        // A second analysis makes new issues with the same keys.
        const Analysed again = analyse(damaged(patch));
        for (qsizetype i = 0; i < found.issues.size(); ++i)
            QCOMPARE(again.issues[i].batchSelectionKey(), found.issues[i].batchSelectionKey());

        if (!fix.isEmpty()) {
            LayoutModel layout = damaged(patch);
            bool changed = false;
            for (const LayoutIssue &issue : found.issues)
                changed = applyFix(fix, layout, issue, found.commands, found.macros) || changed;
            QVERIFY(changed);
            const Analysed fixed = analyse(layout);
            QCOMPARE(messagesOf(fixed.issues), QStringList());
            for (const LayoutIssue &issue : found.issues)
                QVERIFY2(!applyFix(fix, layout, issue, fixed.commands, fixed.macros), "a fix applied twice changed more");
        }

        if (remapTo == QLatin1String("-"))
            return;
        LayoutModel layout = damaged(patch);
        bool remapped = false;
        for (const LayoutIssue &issue : found.issues)
            remapped = LayoutRecoveryFixes::applyRemapForIssue(layout, issue, remapTo.isEmpty() ? "p1" : remapTo)
                       || remapped;
        QCOMPARE(remapped, !remapTo.isEmpty());
        if (remapped) {
            QCOMPARE(messagesOf(analyse(layout).issues), QStringList());
            QVERIFY(!QString::fromStdString(layout.toJson().dump()).contains(QLatin1String("gone")));
        } else {
            QCOMPARE(layout.toJson(), damaged(patch).toJson());
        }
    }

    // The device's built-in commands belong to the library the references
    // are tested against; issues loading already reported are not repeated.
    void deviceCommandsAndMergedIssues()
    {
        test::Sandbox sandbox;
        Device device(sandbox.context());
        device.tcp = jq("{'power':{}}");
        const LayoutModel layout = damaged("[{'op':'add','path':'/pages/0/components/0/commandId','value':'tcp_power'},"
                                           "{'op':'add','path':'/pages/0/components/2/commandId','value':'tcp_mute'}]");
        LayoutIds ids;
        const LayoutIssue load = LayoutIssue::parse(
            ids, LayoutIssueCategory::missingCommand,
            QStringLiteral("Dropdown references missing command id \"tcp_mute\" on dropdown \"d1\"."));
        const LayoutIssue other = LayoutIssue::parse(ids, LayoutIssueCategory::parseError, QStringLiteral("load"));
        QCOMPARE(messagesOf(mergeLoadAndIntegrityIssues({other}, layout, device)),
                 (QStringList{"load", "Dropdown references missing command id \"tcp_mute\" on dropdown \"d1\"."}));
        QCOMPARE(messagesOf(mergeLoadAndIntegrityIssues({other, load}, layout, device)),
                 (QStringList{"load", load.message}));
    }

    void fixDetails()
    {
        LayoutModel layout = damaged(
            "[{'op':'add','path':'/pages/0/components/5/commandIdsOnEdge','value':['c1','gone',null]},"
            "{'op':'add','path':'/pages/0/components/5/stateLabels','value':['A','B','C']},"
            "{'op':'add','path':'/pages/0/components/5/stateValues','value':['0','1','2']},"
            "{'op':'add','path':'/pages/0/components/0/commandId','value':''},"
            "{'op':'add','path':'/buttonGroups/0/componentIds','value':['b1','b2','b1']},"
            "{'op':'add','path':'/commandOrder','value':['c:gone','c:c2','x:y']},"
            "{'op':'add','path':'/macros/1/steps/0/bodySteps/0/macroId','value':'gone'},"
            "{'op':'add','path':'/macros/0/steps/2/macroId','value':'gone'}]");
        const Analysed found = analyse(layout);
        auto *toggle = dynamic_cast<ToggleButtonComponent *>(componentById(layout, QStringLiteral("t1")).get());
        QVERIFY(LayoutRecoveryFixes::clearCommandRefsOnComponent(*toggle, found.commands, found.macros));
        QCOMPARE(toggle->commandIdsOnEdge, (OptionalTexts{QStringLiteral("c1"), std::nullopt, std::nullopt}));
        auto *button = dynamic_cast<ButtonComponent *>(componentById(layout, QStringLiteral("b1")).get());
        QVERIFY(LayoutRecoveryFixes::clearCommandRefsOnComponent(*button, found.commands, found.macros));
        QVERIFY(!button->commandId);

        LayoutRecoveryFixes::removeComponent(layout, QStringLiteral("b1"));
        QCOMPARE(layout.getGroupById(QStringLiteral("g1"))->componentIds, (QStringList{"b2", "b1"}));
        QVERIFY(layout.getGroupByComponentId(QStringLiteral("b1")));

        QVERIFY(LayoutRecoveryFixes::remapCommandOrderCommandId(layout, QStringLiteral("gone"), QStringLiteral("c2")));
        QCOMPARE(layout.commandOrder, (QStringList{"c:c2", "x:y"}));
        QVERIFY(!LayoutRecoveryFixes::remapCommandOrderCommandId(layout, QStringLiteral("c2"), QStringLiteral("c2")));

        QVERIFY(LayoutRecoveryFixes::createMissingCommandFolder(layout, QStringLiteral("f2"), QStringLiteral("  ")));
        QCOMPARE(layout.commandFolders.last(), (CommandFolder{QStringLiteral("f2"), QStringLiteral("Folder")}));
        QCOMPARE(layout.commandOrder.count(QStringLiteral("f:f2")), 1);
        QVERIFY(!LayoutRecoveryFixes::createMissingCommandFolder(layout, QStringLiteral("f2"), QStringLiteral("x")));

        // A missing macro called from a step is remapped only in the calling macro.
        const LayoutIssues stepIssues = analyse(layout).issues;
        const auto startupIssue = std::find_if(stepIssues.begin(), stepIssues.end(), [](const LayoutIssue &issue) {
            return issue.category == LayoutIssueCategory::missingMacro && issue.macroId == QStringLiteral("m1");
        });
        QVERIFY(startupIssue != stepIssues.end());
        QVERIFY(LayoutRecoveryFixes::applyRemapForIssue(layout, *startupIssue, QStringLiteral("m2")));
        QCOMPARE(layout.macros[0].steps[2].macroId, std::optional<QString>("m2"));
        QCOMPARE((*layout.macros[1].steps[0].bodySteps)[0].macroId, std::optional<QString>("gone"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutIntegrity)
#include "tst_layout_integrity.moc"
