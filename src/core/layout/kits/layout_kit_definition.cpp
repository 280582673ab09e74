/*
 * Builds a kit definition from JSON and offers small helpers to copy it and to look up a template.
 * The version is checked first; after that, missing members fall back to defaults and list
 * elements of the wrong type are dropped. A definition read here can therefore still be
 * incomplete, and validateOrThrow has to run before its ids and references are relied on.
 */
#include "core/layout/kits/layout_kit_definition.h"

#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_values.h"

namespace kelzo::layout {

namespace {

// The result can be shorter than the array, because elements that are not objects are skipped. A
// missing key or a non-array gives an empty list, which validateOrThrow refuses for commands and
// slices but accepts for packs.
template <typename Record>
QList<Record> records(const Json &object, const char *key)
{
    QList<Record> list;
    const Json *array = kitjson::member(object, key);
    if (!array || !array->is_array())
        return list;
    for (const Json &element : *array)
        if (element.is_object())
            list.append(Record::fromJson(element));
    return list;
}

} // namespace

LayoutKitPack LayoutKitPack::fromJson(const Json &object)
{
    LayoutKitPack pack;
    pack.id = kitjson::text(object, "id");
    pack.title = kitjson::textOrEmpty(object, "title", kitjson::textOrEmpty(object, "id"));
    pack.description = kitjson::optionalText(object, "description");
    pack.commandIds = kitjson::textList(object, "commandIds").value_or(QStringList());
    // Lower-cased here because seedTemplateIdsForMode compares these names exactly with the mode's
    // name.
    for (const QString &mode : kitjson::textList(object, "defaultIn").value_or(QStringList()))
        pack.defaultIn.append(mode.toLower());
    return pack;
}

LayoutKitDefinition LayoutKitDefinition::fromJson(const Json &object)
{
    const Json *versionValue = kitjson::member(object, "kelzoLayoutKit");
    // A missing version becomes -1, which fails the test below and shows up as -1 in the message.
    const qint64 version = (versionValue ? kitjson::integerValue(*versionValue, "kelzoLayoutKit") : std::nullopt)
                               .value_or(-1);
    if (version != 1)
        throw LayoutKitValidationException(
            QStringLiteral("Unsupported kelzoLayoutKit version: %1 (expected 1)").arg(version));

    LayoutKitDefinition kit;
    kit.commands = records<LayoutKitCommand>(object, "commands");
    kit.slices = records<LayoutKitSlice>(object, "slices");
    kit.packs = records<LayoutKitPack>(object, "packs");

    if (const Json *folder = kitjson::objectMember(object, "folder")) {
        const QString name = kitjson::textOrEmpty(*folder, "name").trimmed();
        // A blank name leaves the default folder name of the record in place.
        if (!name.isEmpty())
            kit.folderName = name;
    }
    kit.id = kitjson::textOrEmpty(object, "id");
    kit.title = kitjson::textOrEmpty(object, "title");
    kit.description = kitjson::optionalText(object, "description");
    kit.tags = kitjson::textList(object, "tags").value_or(QStringList());
    const Json *imports = kitjson::objectMember(object, "supportedImports");
    kit.supportedImports = imports ? LayoutKitSupportedImports::fromJson(*imports) : LayoutKitSupportedImports();
    const Json *defaults = kitjson::objectMember(object, "commandDefaults");
    kit.commandDefaults = defaults ? LayoutKitCommandDefaults::fromJson(*defaults) : LayoutKitCommandDefaults();
    const Json *insertion = kitjson::objectMember(object, "insertionDefaults");
    kit.insertionDefaults = insertion ? LayoutKitInsertionDefaults::fromJson(*insertion) : LayoutKitInsertionDefaults();
    kit.version = 1;
    return kit;
}

// Replaces only the two lists. Packs and import modes are carried over unchanged, so the new lists
// must still contain the ids those refer to.
LayoutKitDefinition LayoutKitDefinition::copyWith(QList<LayoutKitCommand> newCommands,
                                                  QList<LayoutKitSlice> newSlices) const
{
    LayoutKitDefinition copy = *this;
    copy.commands = std::move(newCommands);
    copy.slices = std::move(newSlices);
    return copy;
}

// Returns the first match, or null. The pointer leads into commands and is valid only while that
// list is neither changed nor destroyed.
const LayoutKitCommand *LayoutKitDefinition::findCommand(const QString &templateId) const
{
    for (const LayoutKitCommand &command : commands)
        if (command.id == templateId)
            return &command;
    return nullptr;
}

} // namespace kelzo::layout
