#pragma once

// Binds the word placeholders ("{{name}}") of a command that a macro step
// sends to macro variables, layout variables or literal values, and turns
// the filled-in texts into an override map for the command.
#include "core/common/json.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/macro_step.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class VariableManager;

enum class PlaceholderBindingKind { macroVar, layoutVar, literal };
PlaceholderBindingKind placeholderBindingKind(const PlaceholderBinding &binding);

// Placeholder name -> binding, in the order the names were bound.
using MacroBindings = QList<QPair<QString, PlaceholderBinding>>;
using StepOverrides = QList<QPair<QString, PlaceholderBinding>>;
// Placeholder name -> macro variable id.
using MacroPlaceholderMap = QHash<QString, QString>;
// Macro variable id -> value.
using MacroLocals = QHash<QString, Json>;

QStringList placeholderNamesFromTemplate(const QString &templateText);

MacroBindings effectiveMacroPlaceholderBindings(const std::optional<StepOverrides> &overrides,
                                                const MacroPlaceholderMap &placeholders, const QString &templateText);

struct MacroTemplateFields
{
    QString payloadText;
    std::optional<QString> advancedRequest;
    std::optional<QString> target;
    std::optional<QString> mac;
    std::optional<QString> bindAddress;
    static MacroTemplateFields of(const LayoutCommand &command);
};

MacroBindings buildEffectiveMacroBindings(const MacroTemplateFields &fields, const MacroPlaceholderMap &placeholders,
                                          const std::optional<StepOverrides> &overrides);

QString substituteMacroWordPlaceholders(const QString &text, const MacroBindings &bindings, const MacroLocals &locals,
                                        VariableManager *variables);

QString macroValueToSubstitutionString(const Json &value);

QString applyLayoutVarPlaceholdersToMacroText(const QString &text, VariableManager *variables);

// None when no template field changes.
std::optional<Json> resolveMacroCommandTemplateOverrides(const LayoutCommand &command, const MacroBindings &bindings,
                                                         const MacroLocals &locals, VariableManager *variables);

} // namespace kelzo::layout
