#pragma once

// The texts and icon names of a step's tile, with the names looked up in the
// layout and the macro's own variables (fall-backs where nothing matches).
#include "core/layout/macros/macro_step_list.h"

#include <QString>

namespace kelzo::layout {

class MacroStepTitles
{
public:
    MacroStepTitles(const LayoutModel &layout, const QList<MacroVariable> &macroVariables)
        : m_layout(layout), m_macroVariables(macroVariables)
    {
    }

    QString setVariableScopeLabel(const std::optional<QString> &id) const;
    QString setVariableStepTitle(const MacroStep &step) const;
    QString title(const MacroStep &step) const;
    // Empty when the tile has no second line.
    QString subtitle(const MacroStep &step) const;
    // A loop block's header.
    QString loopHeaderTitle(const MacroStep &loop) const;
    static QString loopHeaderSubtitle(const MacroStep &loop);
    // A body step's tile on the page, and its row in a loop dialog (which
    // reads a positive delay as a wait before the loop and set-variable kinds).
    QString bodyTileTitle(const MacroStep &step) const;
    QString bodyRowTitle(const MacroStep &step) const;
    // A Material icon name.
    static QString iconName(MacroStepKind kind);

private:
    QString commandName(const QString &id) const;
    QString macroName(const QString &id) const;
    QString bodyTitle(const MacroStep &step, MacroStepKind kind, bool row) const;
    const LayoutModel &m_layout;
    const QList<MacroVariable> &m_macroVariables;
};

} // namespace kelzo::layout
