/*
 * Builds one small layout in memory that holds the edge cases the variable rules have to sort out:
 * blank names, padded texts, missing ids and a page id without a page. Components, groups and
 * variables refer to each other by id strings alone, so an id changed in one place must be changed
 * in the others. The order of the groups and of the variables is part of the data, since tests
 * compare sequences and pick variables by index. A second function gives the same layout as JSON
 * text.
 */
#pragma once

// A layout whose variables sit on a page "Main" in a row group, a grid group
// of three components and a component of no group, on a page id that names
// no page, and ungrouped (one with a component but no page).
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::test {

// Each call creates new pages, components and variables, so a caller may change its copy without
// touching another's.
inline layout::LayoutModel variablesFixtureLayout()
{
    using namespace kelzo::layout;
    LayoutModel model = LayoutModel::empty();
    auto page = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Main"));
    page->components << std::make_shared<ButtonComponent>(QStringLiteral("b1"), QStringLiteral(" Power "))
                     << std::make_shared<ButtonComponent>(QStringLiteral("b2"), QStringLiteral("   "))
                     << std::make_shared<ToggleButtonComponent>(QStringLiteral("t1"), QStringList{"A", "B"})
                     << std::make_shared<TextComponent>(QStringLiteral("x1"), QStringLiteral("Hello"));
    auto stream = std::make_shared<RTSPComponent>(
        QStringLiteral("s1"), StreamUrlMap{{"1", "rtsp://a"}, {"2", "rtsp://b"}, {"3", "rtsp://c"}});
    // The link runs both ways: s1 names v5 here, and v5 below names s1 as its component. The value
    // "2" of v5 is one of the keys in the URL map.
    stream->variableId = QStringLiteral("v5");
    page->components << stream << std::make_shared<ButtonComponent>(QStringLiteral("b3"));
    model.pages << page;
    ButtonGroup grid;
    grid.id = QStringLiteral("g_grid");
    grid.name = QStringLiteral("Sources");
    grid.componentIds = {"t1", "s1", "b3"};
    grid.gridColumns = 3;
    ButtonGroup row;
    row.id = QStringLiteral("g_row");
    row.name = QStringLiteral("Power");
    row.componentIds = {"b1", "b2"};
    // The grid stands before the row, while the variables reach the row first through v1; this
    // lets a test tell layout order from order of appearance.
    model.buttonGroups = {grid, row};
    auto add = [&model](const QString &id, const QString &name, VariableType type, Json value,
                        std::optional<QString> pageId, std::optional<QString> componentId) {
        model.variables << std::make_shared<LayoutVariable>(id, name, type, std::move(value), std::move(pageId),
                                                            std::move(componentId));
    };
    // Append new variables at the end: tests read positions 0, 1 and 8, which are v1, v2 and v9.
    add("v1", "power_state", VariableType::number, Json(1), "p1", "b1");
    add("v2", "v2", VariableType::string, Json(), "p1", "b1");
    add("v3", "greeting", VariableType::string, Json("hi"), "p1", "x1");
    add("v4", "modes", VariableType::list, Json::array({"a", "b"}), "p1", "t1");
    add("v5", "stream_choice", VariableType::string, Json("2"), "p1", "s1");
    add("v6", "b3_state", VariableType::boolean, Json(true), "p1", "b3");
    // Having a component is not enough: b1 exists on p1, but without a page id v7 stays ungrouped.
    add("v7", "no_page", VariableType::string, Json(), std::nullopt, "b1");
    add("v8", "ghost_var", VariableType::string, Json(), "ghost", "c9");
    add("v9", "  ", VariableType::string, Json("x"), std::nullopt, std::nullopt);
    add("v10", "off_state", VariableType::boolean, Json(false), "p1", "b2");
    return model;
}

inline QString variablesFixtureText()
{
    return toJsonText(variablesFixtureLayout().toJson());
}

} // namespace kelzo::test
