/*
 * Duplicates a component as its concrete class, and tells how two components differ by comparing
 * their JSON. A difference that toJson does not write therefore goes unnoticed by the comparison.
 */
#include "ui/layout/editor/canvas_component_copy.h"

#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/placeholder_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

#include <memory>

namespace kelzo::layout {

namespace {

// Tries Kind, then calls itself with the remaining classes, and gives null when none matches.
// Since dynamic_cast also accepts derived classes, a class derived from another in the list must
// stand before it, or the copy would lose its derived part.
template <typename Kind, typename... Rest>
ComponentPtr copyAs(const UIComponent &component)
{
    if (const auto *kind = dynamic_cast<const Kind *>(&component))
        return std::make_shared<Kind>(*kind);
    if constexpr (sizeof...(Rest) > 0)
        return copyAs<Rest...>(component);
    else
        return nullptr;
}

} // namespace

ComponentPtr copyCanvasComponent(const UIComponent &component)
{
    ComponentPtr copy = copyAs<ButtonComponent, ToggleButtonComponent, ToggleGroupComponent, RadioGroupComponent,
                               PageJumpButtonComponent, PageJumpDropdownComponent, DropdownComponent,
                               DropdownWithLabelComponent, SliderComponent, DevicePanelButtonComponent,
                               PopupMenuComponent, ImageComponent, RTSPComponent, TextComponent, PlaceholderComponent>(
        component);
    return copy ? copy : createComponentFromJson(component.toJson());
}

CanvasComponentDifference compareCanvasComponents(const UIComponent &a, const UIComponent &b)
{
    Json left = a.toJson();
    Json right = b.toJson();
    if (left == right)
        return CanvasComponentDifference::none;
    // With the position and size removed, whatever still differs is content. Moving x from 10 to
    // 20 gives geometry; moving it and changing the text as well gives content.
    for (const char *key : {"x", "y", "width", "height"}) {
        left.erase(key);
        right.erase(key);
    }
    return left == right ? CanvasComponentDifference::geometry : CanvasComponentDifference::content;
}

} // namespace kelzo::layout
