#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <QSet>

namespace kelzo::layout {

namespace {

const QString commandPrefix = QStringLiteral("c:");
const QString folderPrefix = QStringLiteral("f:");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isVersionOne(const Json &value)
{
    return value.is_number() && value.get<double>() == 1.0;
}

[[noreturn]] void unsupportedVersion(const char *marker, const Json &found)
{
    throw LayoutFormatError(QStringLiteral("Unsupported %1 version: %2 (expected 1)")
                                .arg(QString::fromLatin1(marker), valueText(found)));
}

QString prettyJson(const Json &value)
{
    return toJsonText(value, 2);
}

Json parseStrict(const QString &text)
{
    try {
        return parseJson(text.toUtf8());
    } catch (const KelzoException &e) {
        throw LayoutFormatError(e.message());
    }
}

} // namespace

CommandFolder CommandFolder::fromJson(const Json &object)
{
    return {requireText(object, "id"), requireText(object, "name")};
}

Json CommandFolder::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    return object;
}

QStringList commandOrderKeysForFolder(const LayoutCommandLibrary &layout, const QString &folderId)
{
    QSet<QString> inFolder;
    for (const LayoutCommand &command : layout.commands)
        if (command.folderId == folderId)
            inFolder.insert(command.id);
    QStringList keys;
    for (const QString &entry : layout.commandOrder)
        if (entry.startsWith(commandPrefix) && inFolder.contains(entry.mid(2)))
            keys.append(entry);
    return keys;
}

QList<LayoutCommand> orderedCommandsInFolder(const LayoutCommandLibrary &layout, const QString &folderId)
{
    // The index keeps the place of the first command of an id and the later command.
    QStringList indexOrder;
    QHash<QString, const LayoutCommand *> index;
    for (const LayoutCommand &command : layout.commands) {
        if (!index.contains(command.id))
            indexOrder.append(command.id);
        index.insert(command.id, &command);
    }
    QList<LayoutCommand> ordered;
    QSet<QString> taken;
    for (const QString &entry : layout.commandOrder) {
        if (!entry.startsWith(commandPrefix))
            continue;
        const QString id = entry.mid(2);
        const LayoutCommand *command = index.value(id);
        if (command && command->folderId == folderId && !taken.contains(id)) {
            ordered.append(*command);
            taken.insert(id);
        }
    }
    for (const QString &id : indexOrder) {
        const LayoutCommand *command = index.value(id);
        if (command->folderId == folderId && !taken.contains(id))
            ordered.append(*command);
    }
    return ordered;
}

QString encodeFolderBundle(const LayoutCommandLibrary &layout, const CommandFolder &folder)
{
    Json commands = Json::array();
    for (const LayoutCommand &command : orderedCommandsInFolder(layout, folder.id))
        commands.push_back(command.toJson());
    Json bundle = Json::object();
    bundle["kelzoCommandFolderBundle"] = 1;
    bundle["layoutVersion"] = layout.version;
    bundle["folder"] = folder.toJson();
    bundle["commands"] = commands;
    bundle["commandOrder"] = commandOrderKeysForFolder(layout, folder.id);
    return prettyJson(bundle);
}

void applyFolderBundleImport(LayoutCommandLibrary &layout, const CommandFolder &folder, const Json &bundle)
{
    // Every check first, so that a refused bundle changes nothing.
    if (!isVersionOne(jsonMember(bundle, "kelzoCommandFolderBundle")))
        unsupportedVersion("kelzoCommandFolderBundle", jsonMember(bundle, "kelzoCommandFolderBundle"));
    const Json &list = jsonMember(bundle, "commands");
    if (!list.is_array())
        throw LayoutFormatError(QStringLiteral("Missing or invalid \"commands\" array"));
    QList<LayoutCommand> incoming;
    QSet<QString> incomingIds;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object())
            throw LayoutFormatError(QStringLiteral("commands[%1] is not an object").arg(i));
        LayoutCommand command = LayoutCommand::fromJson(list[i]);
        if (incomingIds.contains(command.id))
            throw LayoutFormatError(QStringLiteral("Duplicate command id %1 in \"commands\" array").arg(quoted(command.id)));
        incomingIds.insert(command.id);
        incoming.append(std::move(command));
    }
    QSet<QString> inFolder;
    QSet<QString> everywhere;
    for (const LayoutCommand &command : layout.commands) {
        everywhere.insert(command.id);
        if (command.folderId == folder.id)
            inFolder.insert(command.id);
    }
    for (const LayoutCommand &command : incoming)
        if (everywhere.contains(command.id) && !inFolder.contains(command.id))
            throw LayoutFormatError(QStringLiteral("Command id %1 already exists outside this folder. Change or remove "
                                                   "that id in the JSON, or remove the conflicting command first.")
                                        .arg(quoted(command.id)));
    QStringList tested;
    const Json &order = jsonMember(bundle, "commandOrder");
    const bool ordered = order.is_array() && !order.empty();
    if (ordered) {
        for (const Json &element : order) {
            const QString entry = valueText(element);
            if (!entry.startsWith(commandPrefix))
                throw LayoutFormatError(QStringLiteral("commandOrder entries must start with \"c:\" (got %1)").arg(quoted(entry)));
            if (!incomingIds.contains(entry.mid(2)))
                throw LayoutFormatError(
                    QStringLiteral("commandOrder references unknown command id %1").arg(quoted(entry.mid(2))));
            tested.append(entry);
        }
    }

    // Nothing below can fail.
    layout.commands.removeIf([&](const LayoutCommand &command) { return command.folderId == folder.id; });
    layout.commandOrder.removeIf(
        [&](const QString &entry) { return entry.startsWith(commandPrefix) && inFolder.contains(entry.mid(2)); });
    for (LayoutCommand &command : incoming) {
        command.folderId = folder.id;
        layout.commands.append(command);
    }
    QStringList entries = tested;
    QSet<QString> named;
    for (const QString &entry : tested)
        named.insert(entry.mid(2));
    for (const LayoutCommand &command : incoming)
        if (!named.contains(command.id))
            entries.append(commandPrefix + command.id);
    layout.commandOrder.removeIf(
        [&](const QString &entry) { return entry.startsWith(commandPrefix) && incomingIds.contains(entry.mid(2)); });
    qsizetype at = layout.commandOrder.indexOf(folderPrefix + folder.id);
    if (at < 0) {
        layout.commandOrder.append(folderPrefix + folder.id);
        at = layout.commandOrder.size() - 1;
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        layout.commandOrder.insert(at + 1 + i, entries.at(i));
}

void applyFolderBundleImportFromJsonString(LayoutCommandLibrary &layout, const CommandFolder &folder,
                                           const QString &text)
{
    const Json root = parseStrict(text);
    if (!root.is_object())
        throw LayoutFormatError(QStringLiteral("JSON root must be an object"));
    applyFolderBundleImport(layout, folder, root);
}

QString encodeCommandEnvelope(const LayoutCommand &command)
{
    Json envelope = Json::object();
    envelope["kelzoCommand"] = 1;
    envelope["command"] = command.toJson();
    return prettyJson(envelope);
}

LayoutCommand decodeCommandEnvelope(const Json &object)
{
    if (!isVersionOne(jsonMember(object, "kelzoCommand")))
        unsupportedVersion("kelzoCommand", jsonMember(object, "kelzoCommand"));
    const Json &command = jsonMember(object, "command");
    if (!command.is_object())
        throw LayoutFormatError(QStringLiteral("Missing or invalid \"command\" object"));
    return LayoutCommand::fromJson(command);
}

LayoutCommand parseCommandPasteJson(const QString &text)
{
    const Json root = parseStrict(text);
    if (!root.is_object())
        throw LayoutFormatError(QStringLiteral("JSON root must be an object"));
    if (!jsonMember(root, "kelzoCommand").is_null())
        return decodeCommandEnvelope(root);
    return LayoutCommand::fromJson(root);
}

} // namespace kelzo::layout
