#pragma once

// A button that steps through states, each with a label and a stored value;
// a transition out of a state can send a command. In press-and-hold mode it
// has exactly two states: held and released.
#include "core/layout/model/ui_component.h"

namespace kelzo::layout {

using OptionalTexts = QList<std::optional<QString>>;
using OptionalArgbs = QList<std::optional<qint64>>;

struct ToggleButtonLists
{
    OptionalTexts commandIdsOnEdge;
    OptionalArgbs stateBackgroundArgb;
    OptionalArgbs stateForegroundArgb;
    QStringList stateLabels;
    QStringList stateValues;
};

// Every list cut or padded to two entries; the inputs are left alone.
ToggleButtonLists clampToggleButtonPressAndHold(const OptionalTexts &commandIdsOnEdge, const QStringList &stateLabels,
                                                const QStringList &stateValues,
                                                const OptionalArgbs &stateBackgroundArgb = {},
                                                const OptionalArgbs &stateForegroundArgb = {});

class ToggleButtonComponent : public UIComponent, public LabelTypography
{
public:
    explicit ToggleButtonComponent(QString id = {}, QStringList stateLabels = {}, QStringList stateValues = {},
                                   OptionalTexts commandIdsOnEdge = {}, double x = 0, double y = 0,
                                   double width = 0, double height = 0);

    QStringList stateLabels;
    QStringList stateValues;
    OptionalTexts commandIdsOnEdge;
    std::optional<QString> variableId;
    Json customValueMappings = Json::object();
    std::optional<QColor> backgroundColor;
    std::optional<QColor> foregroundColor;
    OptionalArgbs stateBackgroundArgb;
    OptionalArgbs stateForegroundArgb;
    bool pressAndHold = false;

    static ToggleButtonComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const ToggleButtonComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
};

Json optionalTextsJson(const OptionalTexts &list);

} // namespace kelzo::layout
