#pragma once

// The folders of a layout's command library, the display order of their
// commands, and the two texts in which commands are copied and pasted: the
// folder bundle and the single-command envelope.
#include "core/common/json.h"
#include "core/layout/model/layout_command.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelzo::layout {

struct CommandFolder
{
    QString id;
    QString name;
    bool operator==(const CommandFolder &other) const = default;

    static CommandFolder fromJson(const Json &object);
    Json toJson() const;
};

// The parts of a layout that its command library is made of.
struct LayoutCommandLibrary
{
    QString version = QStringLiteral("1.0.0");
    QList<LayoutCommand> commands;
    QList<CommandFolder> commandFolders;
    QStringList commandOrder; // "f:<folder id>" and "c:<command id>" entries
};

QStringList commandOrderKeysForFolder(const LayoutCommandLibrary &layout, const QString &folderId);
QList<LayoutCommand> orderedCommandsInFolder(const LayoutCommandLibrary &layout, const QString &folderId);

QString encodeFolderBundle(const LayoutCommandLibrary &layout, const CommandFolder &folder);
// Replaces the folder's commands and order entries with the bundle's. Every
// check comes first: a refused bundle (LayoutFormatError, or the type error of
// a command that does not read) leaves the layout as it was.
void applyFolderBundleImport(LayoutCommandLibrary &layout, const CommandFolder &folder, const Json &bundle);
void applyFolderBundleImportFromJsonString(LayoutCommandLibrary &layout, const CommandFolder &folder,
                                           const QString &text);

QString encodeCommandEnvelope(const LayoutCommand &command);
LayoutCommand decodeCommandEnvelope(const Json &object);
// An envelope or a bare command object.
LayoutCommand parseCommandPasteJson(const QString &text);

} // namespace kelzo::layout
