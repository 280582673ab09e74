/*
 * Maps kind names to component classes and handles the work that depends on a component's concrete
 * class. One table pairs each name with a reader and a key list; creation from JSON and the key
 * queries all search it, so they agree on which kinds exist. Replacing a placeholder and finding
 * or clearing a variable binding do not use the table but test kinds one by one. A new kind
 * therefore needs a table entry and, where it applies, a branch in those functions too.
 */
#include "core/layout/model/component_factory.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/slider_component.h"
#include "core/layout/model/text_component.h"

namespace kelzo::layout {

namespace {

// Gives every kind's fromJson, which returns its own class by value, one common signature, so that
// the table can hold plain function pointers. Errors thrown by fromJson pass through to the
// caller.
template <typename Kind>
ComponentPtr read(const Json &object)
{
    return std::make_shared<Kind>(Kind::fromJson(object));
}

// Holds pointers only: the names are string literals and the key lists belong to the classes, so
// an entry owns nothing.
struct KindEntry {
    const char *name;
    ComponentPtr (*read)(const Json &);
    const QStringList &(*ownKeys)();
};

// Compiles only for a class with a static fromJson and a static ownKeys of the expected form, so
// an incomplete kind is caught at build time.
template <typename Kind>
constexpr KindEntry kind(const char *name)
{
    return {name, read<Kind>, &Kind::ownKeys};
}

// Names are matched exactly, including case, and the search stops at the first match, so each name
// must be unique here.
const KindEntry readers[] = {
    kind<ButtonComponent>("button"),
    kind<DropdownComponent>("dropdown"),
    kind<DropdownWithLabelComponent>("dropdownWithLabel"),
    kind<RadioGroupComponent>("radioGroup"),
    kind<ToggleButtonComponent>("toggleButton"),
    kind<ToggleGroupComponent>("toggleGroup"),
    kind<TextComponent>("text"),
    kind<ImageComponent>("image"),
    kind<RTSPComponent>("rtsp"),
    kind<SliderComponent>("slider"),
    kind<PageJumpButtonComponent>("pageJumpButton"),
    kind<DevicePanelButtonComponent>("devicePanelButton"),
    kind<PageJumpDropdownComponent>("pageJumpDropdown"),
    kind<PopupMenuComponent>("popupMenu"),
    kind<PlaceholderComponent>("placeholder"),
};

// Copies the placeholder's identity, geometry and style over a fresh component; everything else
// keeps what the constructor gave it. The size is overwritten as well: a labelled dropdown starts
// at 100 by 50, but in a placeholder 200 wide it becomes 200 wide.
template <typename Kind>
Kind placed(const PlaceholderComponent &placeholder, Kind component)
{
    component.id = placeholder.id;
    component.x = placeholder.x;
    component.y = placeholder.y;
    component.width = placeholder.width;
    component.height = placeholder.height;
    component.zIndex = placeholder.zIndex;
    component.style = placeholder.style;
    return component;
}

template <typename Kind>
ComponentPtr share(const PlaceholderComponent &placeholder, Kind component)
{
    return std::make_shared<Kind>(placed(placeholder, std::move(component)));
}

} // namespace

// The type is read before anything else, since it decides which reader sees the object. The lookup
// is a linear scan of a short table.
ComponentPtr createComponentFromJson(const Json &object)
{
    const QString type = requireText(object, "type");
    for (const KindEntry &entry : readers)
        if (type == QLatin1String(entry.name))
            return entry.read(object);
    throw LayoutFormatError(QStringLiteral("Unknown component type: ") + type);
}

std::optional<QStringList> componentOwnKeys(const QString &kind)
{
    for (const KindEntry &entry : readers)
        if (kind == QLatin1String(entry.name))
            return entry.ownKeys();
    return std::nullopt;
}

// The two lists are simply joined, so a key present in both would appear twice.
std::optional<QStringList> componentKeys(const QString &kind)
{
    if (const std::optional<QStringList> own = componentOwnKeys(kind))
        return UIComponent::commonKeys() + *own;
    return std::nullopt;
}

const QHash<QString, QStringList> &componentKeysByKind()
{
    // The language runs this initialiser once, even if several threads make the first call
    // together. The returned reference stays valid until static objects are destroyed at exit.
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> keys;
        for (const KindEntry &entry : readers)
            keys.insert(QString::fromLatin1(entry.name), UIComponent::commonKeys() + entry.ownKeys());
        return keys;
    }();
    return table;
}

// The components are built with an empty id because share() fills in the placeholder's. The
// starting texts and options are only sample content. "placeholder" has no branch, so it ends in
// the error below although createComponentFromJson accepts it.
ComponentPtr materializePlaceholderAs(const PlaceholderComponent &placeholder, const QString &kind)
{
    // Paired lists must have the same length: these hold two entries each, matching the two empty
    // optionals passed to the toggle kinds.
    const QStringList ab = {QStringLiteral("A"), QStringLiteral("B")};
    const QStringList zeroOne = {QStringLiteral("0"), QStringLiteral("1")};
    if (kind == QLatin1String("button"))
        return share(placeholder, ButtonComponent({}, QStringLiteral("Button")));
    if (kind == QLatin1String("text"))
        return share(placeholder, TextComponent({}, QStringLiteral("Text")));
    if (kind == QLatin1String("dropdown"))
        return share(placeholder, DropdownComponent({}, ab));
    if (kind == QLatin1String("dropdownWithLabel"))
        return share(placeholder, DropdownWithLabelComponent({}, QStringLiteral("Label"), ab));
    // The placeholder's id is also passed to the constructor, because placed() sets the
    // component's own id and nothing else that refers to it.
    if (kind == QLatin1String("radioGroup"))
        return share(placeholder, RadioGroupComponent({}, ab, placeholder.id));
    if (kind == QLatin1String("toggleButton"))
        return share(placeholder, ToggleButtonComponent({}, {QStringLiteral("Off"), QStringLiteral("On")}, zeroOne,
                                                        {std::nullopt, std::nullopt}));
    if (kind == QLatin1String("toggleGroup"))
        return share(placeholder, ToggleGroupComponent({}, ab, {std::nullopt, std::nullopt}, zeroOne));
    if (kind == QLatin1String("image")) {
        ImageComponent image;
        image.locked = true;
        return share(placeholder, image);
    }
    if (kind == QLatin1String("rtsp"))
        return share(placeholder, RTSPComponent());
    if (kind == QLatin1String("slider"))
        return share(placeholder, SliderComponent());
    if (kind == QLatin1String("pageJumpButton"))
        return share(placeholder, PageJumpButtonComponent({}, QStringLiteral("Go to page")));
    if (kind == QLatin1String("devicePanelButton"))
        return share(placeholder, DevicePanelButtonComponent({}, QStringLiteral("Remote")));
    if (kind == QLatin1String("pageJumpDropdown"))
        return share(placeholder, PageJumpDropdownComponent({}, QStringLiteral("Pages")));
    if (kind == QLatin1String("popupMenu"))
        return share(placeholder, PopupMenuComponent({}, QStringLiteral("Menu")));
    throw LayoutArgumentError(QStringLiteral("Unsupported replacement type: ") + kind);
}

// Call this after the copy has received its new id. A radio group takes its variable id from that
// id, so a copy renamed from "r1" to "r2" afterwards would stay bound to "r1". The other kinds
// listed lose their binding, and a kind without a variable is left as it is. Command and macro ids
// are not touched.
void resetComponentVariableBindings(UIComponent &component)
{
    if (auto *radio = dynamic_cast<RadioGroupComponent *>(&component)) {
        radio->variableId = radio->id;
        return;
    }
    if (auto *c = dynamic_cast<ButtonComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<SliderComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<RTSPComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<TextComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<ToggleGroupComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<ToggleButtonComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<DropdownWithLabelComponent *>(&component))
        c->variableId.reset();
    else if (auto *c = dynamic_cast<DropdownComponent *>(&component))
        c->variableId.reset();
}

// None has two meanings that the caller cannot tell apart: the kind has no variable, or it has one
// that is not bound. The kinds tested here should stay the same as in
// resetComponentVariableBindings.
std::optional<QString> componentVariableId(const UIComponent &component)
{
    if (const auto *c = dynamic_cast<const RadioGroupComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const ButtonComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const SliderComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const RTSPComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const TextComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const ToggleGroupComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const ToggleButtonComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const DropdownWithLabelComponent *>(&component))
        return c->variableId;
    if (const auto *c = dynamic_cast<const DropdownComponent *>(&component))
        return c->variableId;
    return std::nullopt;
}

} // namespace kelzo::layout
