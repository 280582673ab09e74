#pragma once

// The folder command generator's work apart from its dialog: the template a
// run copies, the custom commands it may copy from, and one custom command
// per target row.
#include "core/layout/commands/parse_target_lines.h"
#include "core/layout/model/command_folders.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

enum class GeneratorTemplateKind { blankTcp, blankHttp, existing };

QString generatorTemplateKindLabel(GeneratorTemplateKind kind);

// The folder's custom commands by lower-case name, then the layout's other
// custom commands the same way; the first one is where the source starts.
QList<LayoutCommand> folderCustomFirst(const LayoutCommandLibrary &layout, const QString &folderId);

// The source command for `existing` when there is one; otherwise a blank TCP
// or HTTP command (id "_template") aimed at the device's address.
LayoutCommand resolveGeneratorTemplate(GeneratorTemplateKind kind, const std::optional<LayoutCommand> &source,
                                       const QString &deviceAddress);

// The pattern's tokens filled for row `index` (0-based), trimmed; an empty
// result falls back to the label, then the host.
QString generatedCommandName(const QString &pattern, qsizetype index, const ParsedTargetRow &row);

// One copy of the template per row, in row order, with the ids baseId,
// baseId + 1, ... in decimal. A blank pattern means "{{ip}}".
QList<LayoutCommand> generateFolderCommands(const LayoutCommand &templateCommand, const QList<ParsedTargetRow> &rows,
                                            const QString &pattern, const QString &folderId, qint64 baseId);

} // namespace kelzo::layout
