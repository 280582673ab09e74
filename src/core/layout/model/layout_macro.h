#pragma once

// A named sequence of steps that a layout runs on demand or on a timer, with
// the variables that live for one run.
#include "core/layout/model/layout_origin.h"
#include "core/layout/model/macro_step.h"

namespace kelzo::layout {

enum class MacroTrigger { manual, timer };

struct MacroVariable
{
    QString id;
    QString name;
    Json initialValue;
    std::optional<QString> placeholderName;
    bool operator==(const MacroVariable &other) const = default;
    Json toJson() const;
};

class LayoutMacro
{
public:
    QString id;
    QString name;
    QList<MacroStep> steps;
    QList<MacroVariable> variables;
    MacroTrigger trigger = MacroTrigger::manual;
    std::optional<qint64> intervalSeconds;
    bool enabled = true;
    bool showOverlay = false;
    std::optional<qint64> overlayTimeoutMs;
    std::optional<QString> overlayMessage;
    bool disableIfInProgress = false;
    JsonOrigin origin;

    bool operator==(const LayoutMacro &other) const = default;

    static LayoutMacro fromJson(const Json &object);
    Json toJson() const;
};

} // namespace kelzo::layout
