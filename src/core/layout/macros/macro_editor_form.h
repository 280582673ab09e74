#pragma once

// The macro editor's working copy: what its fields hold, read from the macro
// being edited (or made for a new one) and turned back into a new macro on
// save. The caller's macro is never changed.
#include "core/layout/macros/macro_step_list.h"

#include <QString>

namespace kelzo::layout {

class LayoutIds;

class MacroEditorForm
{
public:
    // A new macro takes a fresh id from the layout's source.
    static MacroEditorForm fromMacro(const std::optional<LayoutMacro> &macro, LayoutIds &ids);

    bool creating = true;
    QString id;
    QString nameText;
    MacroTrigger trigger = MacroTrigger::manual;
    QString intervalText;
    bool enabled = true;
    bool showOverlay = false;
    bool disableIfInProgress = false;
    QString overlayMessageText;
    QString overlayTimeoutText;
    MacroStepList stepList;
    QList<MacroVariable> macroVariables;

    // Timer on a new macro also turns the re-entry guard on.
    void chooseTrigger(MacroTrigger value);
    std::optional<qint64> intervalSeconds() const;
    void addMacroVariable(LayoutIds &ids);
    // What the "Edit Macro Variable" dialog saves from its three texts.
    static MacroVariable editedMacroVariable(const MacroVariable &old, const QString &nameText,
                                             const QString &initialText, const QString &placeholderText);
    // "Initial: 5", with "  → {{name}}" when the variable maps to a placeholder.
    static QString macroVariableSubtitle(const MacroVariable &variable);
    LayoutMacro toMacro() const;
};

} // namespace kelzo::layout
