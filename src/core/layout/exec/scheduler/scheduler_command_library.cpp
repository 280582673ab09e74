#include "core/layout/exec/scheduler/scheduler_command_library.h"

#include "core/layout/model/layout_device.h"
#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

Json CommandLibrary::extractDeviceCommands(const Device &device)
{
    Json result = Json::object();
    result["tcp"] = device.tcp;
    result["rs232"] = device.rs232;
    return result;
}

QList<LayoutCommand> CommandLibrary::convertToLayoutCommands(const Json &deviceCommands)
{
    QList<LayoutCommand> commands;
    if (!deviceCommands.is_object())
        return commands;
    if (const auto tcp = deviceCommands.find("tcp"); tcp != deviceCommands.end() && tcp->is_object()) {
        for (auto it = tcp->begin(); it != tcp->end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            commands << LayoutCommand::device(QStringLiteral("tcp_") + name, name, name,
                                              it.value().is_object() ? std::optional<Json>(it.value()) : std::nullopt);
        }
    }
    if (const auto rs232 = deviceCommands.find("rs232"); rs232 != deviceCommands.end() && rs232->is_object()) {
        for (auto it = rs232->begin(); it != rs232->end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            commands << LayoutCommand::device(QStringLiteral("rs232_") + name, name, name);
        }
    }
    return commands;
}

QHash<QString, LayoutCommand> buildScheduledMacroCommandsMap(const Device *device, const LayoutModel &layout)
{
    QHash<QString, LayoutCommand> commands;
    if (device)
        for (const LayoutCommand &command :
             CommandLibrary::convertToLayoutCommands(CommandLibrary::extractDeviceCommands(*device)))
            commands.insert(command.id, command);
    for (const LayoutCommand &command : layout.commands)
        commands.insert(command.id, command);
    return commands;
}

} // namespace kelzo::layout
