#pragma once

// Stored layouts for the palette's tests: pages "p1", "p2", "p3" (or fewer),
// an optional infinite canvas, optional components on "p1".
#include "core/common/value_helpers.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"

namespace kelzo::test {

inline QString paletteLayoutText(int pages = 3, bool infinite = false, const QList<Json> &components = {})
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.infiniteCanvasMode = infinite;
    model.pages.first()->id = QStringLiteral("p1");
    model.pages.first()->name = QStringLiteral("Main");
    for (int i = 2; i <= pages; ++i)
        model.pages << std::make_shared<layout::OperationPage>(QStringLiteral("p%1").arg(i),
                                                               QStringLiteral("Page %1").arg(i));
    for (const Json &component : components)
        model.pages.first()->components << layout::createComponentFromJson(component);
    return jsonEncode(model.toJson());
}

inline Json paletteButton(const char *id, double x, double y)
{
    return Json{{"type", "button"}, {"id", id}, {"x", x}, {"y", y}, {"width", 100}, {"height", 40}, {"text", id}};
}

} // namespace kelzo::test
