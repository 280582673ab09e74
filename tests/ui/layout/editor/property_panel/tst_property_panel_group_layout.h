#pragma once

// A layout of groups for the group panel's screen tests, all on page "p1":
//   grid   2 × 3 buttons gb0..gb5 (100 × 40), gb0 red, the others without a
//          colour; command axes "row" (rowIndex) and "col" (colIndex, offset
//          1); bound to the TCP command c_tcp; custom value zone = A; gb5's
//          label typed by hand
//   drow   3 labelled dropdowns dl0..dl2 bound to the UDP command c_udp, with
//          options and the label mapping "labelIndex" (offset 1)
//   crow   2 cycle buttons ct0, ct1
//   solo   one button s0 (UDP group protocol, TCP command)
//   dds    2 plain dropdowns dd0, dd1
//   empty  no member
// Commands c_tcp, c_udp and c_http (its template holding credentials), the
// macro m1, and the variables v_list (list) and v_sel (string).
#include "core/common/value_helpers.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::test {

inline layout::IndexMapping groupPanelMapping(const QString &placeholder, const QString &indexName,
                                              layout::IndexOperationType type = layout::IndexOperationType::direct)
{
    layout::IndexMapping m;
    m.placeholderName = placeholder;
    m.indexName = indexName;
    m.operationType = type;
    return m;
}

inline QString groupPanelLayoutText()
{
    using namespace layout;
    LayoutModel model = LayoutModel::empty();
    const PagePtr page = model.pages.first();
    page->id = QStringLiteral("p1");
    QList<ComponentPtr> &c = page->components;

    ButtonGroup grid;
    grid.id = QStringLiteral("grid");
    grid.name = QStringLiteral("Matrix");
    grid.gridColumns = 3;
    for (int i = 0; i < 6; ++i) {
        auto b = std::make_shared<ButtonComponent>(QStringLiteral("gb%1").arg(i), QStringLiteral("R%1 C%2").arg(i / 3).arg(i % 3),
                                                   20 + (i % 3) * 110, 20 + (i / 3) * 50, 100, 40);
        b->groupIndexValues = GroupIndexValues{{QStringLiteral("rowIndex"), i / 3}, {QStringLiteral("colIndex"), i % 3},
                                               {QStringLiteral("index"), i}};
        if (i == 0)
            b->backgroundColor = QColor(Qt::red);
        c << b;
        grid.componentIds << b->id;
    }
    IndexMapping col = groupPanelMapping(QStringLiteral("col"), QStringLiteral("colIndex"), IndexOperationType::offset);
    col.offset = 1;
    grid.indexMappings = {groupPanelMapping(QStringLiteral("row"), QStringLiteral("rowIndex")), col};
    grid.commandTemplate = QStringLiteral("IN {{row}} OUT {{col}}");
    grid.sharedCommandId = QStringLiteral("c_tcp");
    grid.customValueMappings = Json{{"zone", "A"}};
    grid.customLabelIds = {QStringLiteral("gb5")};
    model.addGroup(grid);

    ButtonGroup drow;
    drow.id = QStringLiteral("drow");
    drow.name = QStringLiteral("Sources");
    drow.childType = GroupChildType::dropdownWithLabel;
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_shared<DropdownWithLabelComponent>(QStringLiteral("dl%1").arg(i), QStringLiteral("Input %1").arg(i + 1),
                                                              QStringList{"1", "2"}, 20 + i * 160, 150, 150, 60);
        d->groupIndexValues = GroupIndexValues{{QStringLiteral("index"), i}};
        c << d;
        drow.componentIds << d->id;
    }
    IndexMapping label = groupPanelMapping(QStringLiteral("labelIndex"), QStringLiteral("index"), IndexOperationType::offset);
    label.offset = 1;
    drow.indexMappings = {groupPanelMapping(QStringLiteral("index"), QStringLiteral("index"))};
    drow.labelIndexMappings = {label};
    drow.labelTemplate = QStringLiteral("Input {{labelIndex}}");
    drow.optionsList = QStringList{"HDMI 1", "HDMI 2"};
    drow.sharedCommandId = QStringLiteral("c_udp");
    drow.protocol = Protocol::udp;
    drow.commandTemplate = QStringLiteral("SW {{index}}");
    model.addGroup(drow);

    ButtonGroup crow;
    crow.id = QStringLiteral("crow");
    crow.name = QStringLiteral("Cycles");
    crow.childType = GroupChildType::toggleButton;
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_shared<ToggleButtonComponent>(QStringLiteral("ct%1").arg(i), QStringList{"On", "Off"},
                                                         QStringList{"1", "0"}, OptionalTexts{}, 20 + i * 130, 240, 120, 40);
        c << t;
        crow.componentIds << t->id;
    }
    crow.indexMappings = {groupPanelMapping(QStringLiteral("index"), QStringLiteral("index"))};
    model.addGroup(crow);

    auto solo = std::make_shared<ButtonComponent>(QStringLiteral("s0"), QStringLiteral("Solo"), 20, 300, 100, 40);
    c << solo;
    ButtonGroup soloGroup;
    soloGroup.id = QStringLiteral("solo");
    soloGroup.name = QStringLiteral("One");
    soloGroup.componentIds = {solo->id};
    soloGroup.protocol = Protocol::udp;
    soloGroup.sharedCommandId = QStringLiteral("c_tcp");
    model.addGroup(soloGroup);

    ButtonGroup dds;
    dds.id = QStringLiteral("dds");
    dds.name = QStringLiteral("Plain");
    dds.childType = GroupChildType::dropdown;
    for (int i = 0; i < 2; ++i) {
        auto d = std::make_shared<DropdownComponent>(QStringLiteral("dd%1").arg(i), QStringList{"a", "b"}, 150 + i * 130, 300, 120, 40);
        c << d;
        dds.componentIds << d->id;
    }
    model.addGroup(dds);

    ButtonGroup empty;
    empty.id = QStringLiteral("empty");
    empty.name = QStringLiteral("Nothing");
    model.addGroup(empty);

    LayoutCommand tcp;
    tcp.id = QStringLiteral("c_tcp");
    tcp.name = QStringLiteral("Route");
    tcp.protocol = Protocol::tcp;
    tcp.target = QStringLiteral("10.0.0.5");
    tcp.payloadString = QStringLiteral("IN {{row}} OUT {{col}}");
    LayoutCommand udp;
    udp.id = QStringLiteral("c_udp");
    udp.name = QStringLiteral("Switch");
    udp.protocol = Protocol::udp;
    udp.payloadString = QStringLiteral("SW {{index}}");
    LayoutCommand http;
    http.id = QStringLiteral("c_http");
    http.name = QStringLiteral("Status");
    http.protocol = Protocol::http;
    http.httpAdvancedRequest = QStringLiteral("GET http://admin:secret@10.0.0.7/{{row}} HTTP/1.1\nAuthorization: Basic Zm9vOmJhcg==");
    model.commands = {tcp, udp, http};
    LayoutMacro macro;
    macro.id = QStringLiteral("m1");
    macro.name = QStringLiteral("Start up");
    model.macros = {macro};
    model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v_list"), QStringLiteral("Inputs"),
                                                            VariableType::list, Json::array({"A", "B"})));
    model.variables.append(std::make_shared<LayoutVariable>(QStringLiteral("v_sel"), QStringLiteral("Selected"),
                                                            VariableType::string, Json("")));
    model.lastModifiedEpochMs = 1000;
    return jsonEncode(model.toJson());
}

} // namespace kelzo::test
