#pragma once

// The small dialogs of the Commands tab's operations: a question with its
// confirming button, the folder name, and the folder to move commands to.
// Each opens over the context's window; Enter presses the default button and
// Escape cancels.
#include "core/layout/model/command_folders.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace kelzo::layout {

// How long the tab's message bars stay.
inline constexpr int kCommandsShortMessageSeconds = 2;
inline constexpr int kCommandsMessageSeconds = 4;

// The text in double quote marks, as the tab's messages name things.
inline QString inQuotes(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// The folder name dialog: `confirmLabel` answers with the trimmed text. With
// `allowEmpty` off a blank text leaves the dialog open. None on cancel.
QCoro::Task<std::optional<QString>> askFolderName(QWidget *context, QString objectName, QString title, QString initial,
                                                  QString confirmLabel, bool allowEmpty);

// The move target of `count` commands: the folder id, or an empty id for "No
// folder (uncategorized)"; none on cancel.
QCoro::Task<std::optional<QString>> chooseMoveTarget(QWidget *context, qsizetype count, QList<CommandFolder> folders);

} // namespace kelzo::layout
