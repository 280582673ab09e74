#include "core/layout/commands/insert_generated_commands.h"

#include <QSet>

namespace kelzo::layout {

void insertGeneratedCommandsInOrder(LayoutCommandLibrary &model, const QString &folderId,
                                    const QList<LayoutCommand> &commands)
{
    if (commands.isEmpty())
        return;
    QSet<QString> inFolder;
    for (const LayoutCommand &command : std::as_const(model.commands))
        if (command.folderId && *command.folderId == folderId)
            inFolder.insert(command.id);
    model.commands += commands;

    qsizetype at = -1;
    for (qsizetype i = 0; i < model.commandOrder.size(); ++i) {
        const QString &entry = model.commandOrder[i];
        if (entry.startsWith(QLatin1String("c:")) && inFolder.contains(entry.mid(2)))
            at = i + 1;
    }
    if (at < 0) {
        const qsizetype folder = model.commandOrder.indexOf(QStringLiteral("f:") + folderId);
        at = folder < 0 ? model.commandOrder.size() : folder + 1;
    }
    QSet<QString> present(model.commandOrder.begin(), model.commandOrder.end());
    for (const LayoutCommand &command : commands) {
        const QString key = QStringLiteral("c:") + command.id;
        if (present.contains(key))
            continue;
        present.insert(key);
        model.commandOrder.insert(at++, key);
    }
}

} // namespace kelzo::layout
