/*
 * Turns panel input into geometry edits and makes the typed copies those edits report. The field
 * commits parse their texts, stop when no value differs from the selected component, and pass the
 * rest to updateComponentGeometry, which applies a locked ratio, copies through copyComponent and
 * hands the copy to the sink. copyComponent finds the concrete kind by trying one cast after
 * another, so a kind absent from its chain cannot be moved or resized by these edits. The
 * bookkeeping of hand-typed labels is a separate path that reports a group instead of a component.
 */
#include "core/layout/editor/component_edits.h"

#include "core/layout/images/image_aspect.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

#include <cmath>

namespace kelzo::layout {

namespace {

template <typename Kind>
ComponentPtr plainCopy(const Kind &component, const ComponentCopyChanges &changes)
{
    // Copy-constructing as Kind carries over every field of the concrete type; copying through
    // UIComponent would slice those fields off. The lines below then override geometry only, an
    // unset change falling back to the source's value.
    auto copy = std::make_shared<Kind>(component);
    copy->x = changes.x.value_or(component.x);
    copy->y = changes.y.value_or(component.y);
    copy->width = changes.width.value_or(component.width);
    copy->height = changes.height.value_or(component.height);
    copy->zIndex = changes.zIndex.value_or(component.zIndex);
    return copy;
}

// For kinds that make their own layout copy. Unlike in plainCopy, unset values are handed on
// unset, so copyWithLayout can tell a side that was not given from one given with its old value.
template <typename Kind>
ComponentPtr layoutChangesCopy(const Kind &component, const ComponentCopyChanges &changes)
{
    typename Kind::Changes layout;
    layout.x = changes.x;
    layout.y = changes.y;
    layout.width = changes.width;
    layout.height = changes.height;
    layout.zIndex = changes.zIndex;
    return std::make_shared<Kind>(component.copyWithLayout(layout));
}

// The ratio a locked image or stream keeps; none when it is not locked or has
// neither a stored ratio nor a height to take one from.
std::optional<double> lockedRatio(const UIComponent &component)
{
    std::optional<double> stored;
    if (const auto *image = dynamic_cast<const ImageComponent *>(&component)) {
        if (!image->lockAspectRatio)
            return std::nullopt;
        stored = image->aspectRatio;
    } else if (const auto *stream = dynamic_cast<const RTSPComponent *>(&component)) {
        if (!stream->lockAspectRatio)
            return std::nullopt;
        stored = stream->aspectRatio;
    } else {
        return std::nullopt;
    }
    // A stored ratio of 0 or less counts as absent and the current sides decide: 320 by 160 gives
    // 2. A width of 0 gives a ratio of 0, which is why updateComponentGeometry tests the sign
    // again.
    if (stored && *stored > 0)
        return stored;
    if (component.height > 0)
        return component.width / component.height;
    return std::nullopt;
}

// C locale, blanks ignored; none for text that is no finite number.
std::optional<double> fieldNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// dynamic_cast also matches derived classes, and the first match decides the type of the copy. A
// kind that derives from another one in this chain has to be tested before its base, or its own
// fields would be lost. A new kind needs a branch here.
ComponentPtr copyComponent(const ComponentPtr &component, const ComponentCopyChanges &changes)
{
    if (!component)
        return component;
    const UIComponent *c = component.get();
    if (const auto *k = dynamic_cast<const ButtonComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const DropdownWithLabelComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const PageJumpDropdownComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const DropdownComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const SliderComponent *>(c))
        return std::make_shared<SliderComponent>(
            k->copyWithLayout(changes.x, changes.y, changes.width, changes.height, changes.zIndex));
    if (const auto *k = dynamic_cast<const PageJumpButtonComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const DevicePanelButtonComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const PopupMenuComponent *>(c)) {
        auto copy = plainCopy(*k, changes);
        auto *menu = static_cast<PopupMenuComponent *>(copy.get());
        // The items are refilled from the source menu, each through its own copyWith, because the
        // list that plainCopy brought along is emptied first.
        menu->items.clear();
        for (const LayoutActionItem &item : k->items)
            menu->items.append(item.copyWith());
        return copy;
    }
    if (const auto *k = dynamic_cast<const TextComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const RadioGroupComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const ToggleButtonComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const ToggleGroupComponent *>(c))
        return plainCopy(*k, changes);
    if (const auto *k = dynamic_cast<const ImageComponent *>(c))
        return layoutChangesCopy(*k, changes);
    if (const auto *k = dynamic_cast<const RTSPComponent *>(c))
        return layoutChangesCopy(*k, changes);
    return component;
}

ComponentPtr createComponentCopyWith(const ComponentPtr &component, double x, double y, std::optional<double> width,
                                     std::optional<double> height)
{
    const UIComponent *c = component.get();
    if (!c || dynamic_cast<const TextComponent *>(c) || dynamic_cast<const RadioGroupComponent *>(c)
        || dynamic_cast<const ImageComponent *>(c))
        return component;
    // zIndex stays unset, so a group move or resize asks for no change in stacking.
    return copyComponent(component, ComponentCopyChanges{x, y, width, height, std::nullopt});
}

bool updateComponentGeometry(const EditTarget &target, EditSink &sink, const GeometryChanges &changes)
{
    const ComponentPtr &component = target.selectedComponent;
    if (!component)
        return false;
    double width = changes.width.value_or(component->width);
    double height = changes.height.value_or(component->height);
    const std::optional<double> ratio = lockedRatio(*component);
    // The ratio applies only when exactly one side is given. With both or neither, the sides stand
    // as computed above, so a pure move never resizes a locked image. Both sides are then taken
    // from the coupled result, since the given one may have been raised to the minimum too.
    if (ratio && *ratio > 0 && changes.width.has_value() != changes.height.has_value()) {
        const ImageAspectResizeResult coupled =
            coupleImageDimensions(*ratio, component->width, component->height, changes.width, changes.height);
        width = coupled.width;
        height = coupled.height;
    }
    const ComponentCopyChanges copy{changes.x.value_or(component->x), changes.y.value_or(component->y), width, height,
                                    std::nullopt};
    return sink.componentUpdated(copyComponent(component, copy));
}

bool commitPositionFromFields(const EditTarget &target, EditSink &sink, const QString &xText, const QString &yText)
{
    const ComponentPtr &component = target.selectedComponent;
    if (!component)
        return false;
    // Each field falls back on its own. For a component at (10, 20), the texts "abc" and "25"
    // report (10, 25), while "10" and an empty text report nothing.
    const double x = fieldNumber(xText).value_or(component->x);
    const double y = fieldNumber(yText).value_or(component->y);
    if (x == component->x && y == component->y)
        return false;
    return updateComponentGeometry(target, sink, GeometryChanges{x, y, std::nullopt, std::nullopt});
}

bool commitSizeFromFields(const EditTarget &target, EditSink &sink, const QString &widthText,
                          const QString &heightText, std::optional<SizeField> lastFocusedSizeField)
{
    const ComponentPtr &component = target.selectedComponent;
    if (!component)
        return false;
    // A side of 0 or less could neither be seen nor picked on the canvas.
    const auto side = [](const QString &text, double current) {
        // With a current size of 100 by 50, the texts "0" and "60" give 100 by 60.
        const std::optional<double> typed = fieldNumber(text);
        return typed && *typed > 0 ? *typed : current;
    };
    const double width = side(widthText, component->width);
    const double height = side(heightText, component->height);
    if (width == component->width && height == component->height)
        return false;
    if (lockedRatio(*component)) {
        // Differences up to 0.01 do not count as a change here. With no focus known, "133.33"
        // against a width of 133.333 leaves the width unchanged, so a height going from 75 to 80
        // leads. When both sides really changed, the width leads.
        const bool widthChanged = std::abs(width - component->width) > 0.01;
        const bool heightChanged = std::abs(height - component->height) > 0.01;
        // Only the leading side is passed on. Giving both would make updateComponentGeometry skip
        // the coupling and store a size that breaks the ratio.
        if (lastFocusedSizeField == SizeField::height || (heightChanged && !widthChanged))
            return updateComponentGeometry(target, sink, GeometryChanges{std::nullopt, std::nullopt, std::nullopt, height});
        return updateComponentGeometry(target, sink, GeometryChanges{std::nullopt, std::nullopt, width, std::nullopt});
    }
    return updateComponentGeometry(target, sink, GeometryChanges{std::nullopt, std::nullopt, width, height});
}

bool reportCustomLabel(const EditTarget &target, EditSink &sink, const QString &componentId, const QString &text,
                       const std::optional<GroupIndexValues> &indexValues)
{
    if (!target.selectedGroup || !target.selectedGroup->componentIds.contains(componentId))
        return false;
    const ButtonGroup &group = *target.selectedGroup;
    const QString typed = text.trimmed();
    const bool listed = group.customLabelIds.contains(componentId);
    QStringList ids = group.customLabelIds;
    // Decides whether the id belongs in the list; each branch then returns early if the list
    // already agrees, so an unchanged group is not reported. Both texts are compared trimmed: if
    // the template yields "Input 3", typing " Input 3 " takes the id off the list.
    if (typed.isEmpty() || typed == resolveGroupLabelForChild(group, indexValues).trimmed()) {
        if (!listed)
            return false;
        ids.removeAll(componentId);
    } else {
        if (listed)
            return false;
        ids.append(componentId);
    }
    ButtonGroup::Changes changes;
    changes.customLabelIds = ids;
    return sink.groupUpdated(group.copyWith(changes));
}

} // namespace kelzo::layout
