#pragma once

// A stored layout of one page of buttons, 25 to a row, as the layout editor
// writes it: the large layout the agent endpoint's tests and benchmarks read.
#include "core/common/json.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"

#include <QString>
#include <memory>

namespace kelzo::test {

inline QString buttonGridLayoutText(int buttons)
{
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.pages.clear();
    auto page = std::make_shared<layout::OperationPage>(QStringLiteral("p0"), QStringLiteral("Page 1"));
    page->canvasWidth = 2500;
    page->canvasHeight = 1300;
    for (int c = 0; c < buttons; ++c) {
        const Json object{{"type", "button"}, {"id", QStringLiteral("b%1").arg(c)}, {"text", "Key"},
                          {"x", (c % 25) * 100}, {"y", (c / 25) * 60}, {"width", 90}, {"height", 50}};
        page->components.append(layout::createComponentFromJson(object));
    }
    model.pages.append(page);
    return toJsonText(model.toJson());
}

} // namespace kelzo::test
