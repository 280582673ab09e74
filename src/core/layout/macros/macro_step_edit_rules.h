#pragma once

// Which dialog edits a step, read from the fields it holds, for the three
// places a step is edited: a top-level tile, a body step of a loop block on
// the page, and a row of a loop dialog's working body. And the new steps the
// dialogs' answers become, each holding only its kind's fields.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/macro_step.h"

#include <QList>

namespace kelzo::layout {

enum class StepEdit { chooser, toggleLoop, loopDialog, setVariable, pageJump, wait, nestedMacro, command,
                      commandEditor, tcpWaitFor, tcpSend, tcpCapture, tcpDelay };

// The entries of the "Step type" chooser, in its order; the body chooser
// offers the first six.
enum class ChooserEntry { command, wait, nestedMacro, setVariable, pageJump, forLoop, tcpWaitFor, tcpSend, tcpCapture,
                          tcpDelay };

class MacroStepEditRules
{
public:
    // The "Edit" button of a top-level tile.
    static StepEdit forPageStep(const MacroStep &step);
    // A body step of a loop block on the page.
    static StepEdit forBlockBodyStep(const MacroStep &step, const QList<LayoutCommand> &commands);
    // A row of a loop dialog's working body.
    static StepEdit forDialogBodyStep(const MacroStep &step, const QList<LayoutCommand> &commands);

    static QList<ChooserEntry> chooserEntries(bool withTcp);
    static QString chooserText(ChooserEntry entry);
    // Empty for the entries without an icon.
    static QString chooserIcon(ChooserEntry entry);
    static bool isTcpEntry(ChooserEntry entry);

    static MacroStep commandStep(const std::optional<QString> &commandId, const std::optional<Json> &parameters,
                                 const std::optional<QList<QPair<QString, PlaceholderBinding>>> &overrides);
    static MacroStep waitStep(qint64 delayMs);
    static MacroStep nestedMacroStep(const QString &macroId);
    static MacroStep setVariableStep(const QString &destinationId, const QString &operation, const Json &value,
                                     const std::optional<QString> &sourceId);
    static MacroStep pageJumpStep(const QString &pageId);
    static MacroStep tcpStep(const QString &kind, const std::optional<QString> &commandId,
                             const std::optional<Json> &parameters);
    static MacroStep tcpDelayStep(qint64 delayMs);
    // The step after a save in the full command editor: only what differs
    // from the layout command, which stays as it is.
    static MacroStep commandEditorStep(const LayoutCommand &base, const LayoutCommand &edited, const MacroStep &old);
    // The loop a loop dialog saves: the texts read as whole numbers, else 8, 0, 1.
    static MacroStep forLoopStep(const std::optional<QString> &variableId, const QString &countText,
                                 const QString &startText, const QString &stepText, const QList<MacroStep> &body);
    // The first layout command with the id, else null.
    static const LayoutCommand *layoutCommand(const QList<LayoutCommand> &commands, const std::optional<QString> &id);
};

} // namespace kelzo::layout
