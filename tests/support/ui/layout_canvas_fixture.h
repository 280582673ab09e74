/*
 * Builds JSON descriptions of components and groups, feeds them through the layout model and
 * returns the encoded text, so a test starts from what the model itself writes. The small builders
 * make single objects to which a caller can add further keys before canvasLayoutText puts the
 * lists into one page. canvasFixtureText is a fixed set made that way.
 */
#pragma once

// Stored layouts for the editing canvas's tests: one page "p1" with loose
// buttons, two button groups, images and a text that can be locked, a radio
// group, two overlapping buttons of equal zIndex, a button to resize and an
// image that keeps its aspect ratio.
#include "core/common/value_helpers.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"

#include <QString>

namespace kelzo::test {

inline Json canvasBox(const char *type, const char *id, double x, double y, double width, double height)
{
    return Json{{"type", type}, {"id", id}, {"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// The id doubles as the caption, so a button can be told by its text.
inline Json canvasButton(const char *id, double x, double y, double width = 100, double height = 40)
{
    Json object = canvasBox("button", id, x, y, width, height);
    object["text"] = id;
    return object;
}

// `members` is a JSON array of component ids. Nothing here checks them, so they have to match the
// ids of components passed along with the group.
inline Json canvasGroup(const char *id, const Json &members)
{
    return Json{{"id", id}, {"name", id}, {"componentIds", members}, {"commandTemplate", "SET {index}"}};
}

inline QString canvasLayoutText(const QList<Json> &components, const QList<Json> &groups = {},
                                double canvasWidth = 1920, double canvasHeight = 1080,
                                const std::optional<Json> &metadata = std::nullopt)
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.metadata = metadata;
    // first() needs the empty model to come with a page. The page is held by pointer, so what is
    // set through it is in `model` when toJson() runs.
    const layout::PagePtr page = model.pages.first();
    page->id = QStringLiteral("p1");
    page->name = QStringLiteral("Main");
    page->canvasWidth = canvasWidth;
    page->canvasHeight = canvasHeight;
    for (const Json &component : components)
        page->components << layout::createComponentFromJson(component);
    for (const Json &group : groups)
        model.buttonGroups << layout::ButtonGroup::fromJson(group);
    return jsonEncode(model.toJson());
}

// The page the gesture and overlay tests press on.
inline QString canvasFixtureText()
{
    Json image = canvasBox("image", "img", 600, 300, 200, 100);
    Json lockedImage = canvasBox("image", "limg", 850, 300, 200, 100);
    lockedImage["locked"] = true;
    Json lockedText = canvasBox("text", "ltext", 600, 450, 160, 60);
    lockedText["text"] = "Caption";
    lockedText["locked"] = true;
    Json radio = canvasBox("radioGroup", "radio", 850, 450, 200, 50);
    radio["options"] = Json::array({"One", "Two"});
    radio["variableId"] = "radio";
    // The stored ratio agrees with the box: 100 / 50 = 2.
    Json ratioImage = canvasBox("image", "ar", 1300, 600, 100, 50);
    ratioImage["lockAspectRatio"] = true;
    ratioImage["aspectRatio"] = 2;
    // No zIndex is written, so only list order ranks o1 against o2. o1 spans 1100 to 1200 across
    // and 100 to 200 down, o2 starts at (1150, 150): they share a square of 50 × 50.
    return canvasLayoutText(
        {canvasButton("a", 100, 100), canvasButton("b", 300, 100), canvasButton("c", 500, 100),
         canvasButton("g1a", 100, 300, 80, 40), canvasButton("g1b", 200, 300, 80, 40),
         canvasButton("g2a", 100, 450, 80, 40), canvasButton("g2b", 200, 450, 80, 40), image, lockedImage, lockedText,
         radio, canvasButton("o1", 1100, 100, 100, 100), canvasButton("o2", 1150, 150, 100, 100),
         canvasButton("r", 400, 600, 100, 50), ratioImage},
        {canvasGroup("g1", Json::array({"g1a", "g1b"})),
         canvasGroup("g2", Json::array({"g2a", "g2b"}))});
}

} // namespace kelzo::test
