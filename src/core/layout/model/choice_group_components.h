#pragma once

// The controls that show a few fixed choices side by side: the radio group
// (always bound to a variable) and the segmented toggle group.
#include "core/layout/model/button_component.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::layout {

class RadioGroupComponent : public UIComponent
{
public:
    // No option values: one per option, "0", "1", ...
    explicit RadioGroupComponent(QString id = {}, QStringList options = {}, QString variableId = {}, double x = 0,
                                 double y = 0, double width = 0, double height = 0,
                                 std::optional<QStringList> optionValues = std::nullopt);

    QStringList options;
    QStringList optionValues;
    QString variableId;
    ButtonShape shape = ButtonShape::roundedRectangle;
    std::optional<QColor> backgroundColor;
    double borderRadius = 4;
    bool horizontal = true;
    std::optional<QString> commandId;
    std::optional<QString> macroId;
    Json customValueMappings = Json::object();

    static RadioGroupComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const RadioGroupComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

class ToggleGroupComponent : public UIComponent
{
public:
    explicit ToggleGroupComponent(QString id = {}, QStringList labels = {}, OptionalTexts selectCommandIds = {},
                                  QStringList stateValues = {}, double x = 0, double y = 0, double width = 0,
                                  double height = 0);

    QStringList labels;
    QStringList stateValues;
    OptionalTexts selectCommandIds;
    std::optional<QString> variableId;
    Json customValueMappings = Json::object();

    static ToggleGroupComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const ToggleGroupComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

// Absent or null gives an empty object; any value but an object is a type error.
Json strictMappings(const Json &object, const char *key);

} // namespace kelzo::layout
