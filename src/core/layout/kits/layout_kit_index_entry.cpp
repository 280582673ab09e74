/*
 * Builds one catalog row from its JSON object, field by field through the kitjson readers, and
 * returns it by value.
 */
#include "core/layout/kits/layout_kit_index_entry.h"

#include "core/layout/kits/layout_kit_values.h"

namespace kelzo::layout {

LayoutKitIndexEntry LayoutKitIndexEntry::fromJson(const Json &object)
{
    LayoutKitIndexEntry entry;
    entry.id = kitjson::text(object, "id");
    entry.title = kitjson::text(object, "title");
    entry.description = kitjson::optionalText(object, "description");
    // Tags have no unset state: when the reader yields no list, the row holds an empty one, so
    // both cases compare equal.
    entry.tags = kitjson::textList(object, "tags").value_or(QStringList());
    entry.asset = kitjson::text(object, "asset");
    entry.vendor = kitjson::optionalText(object, "vendor");
    entry.deviceFamily = kitjson::optionalText(object, "deviceFamily");
    // This and the counts below stay optional, which keeps a number that was not given distinct
    // from 0.
    entry.kitVersion = kitjson::integer(object, "kitVersion");
    entry.commandCount = kitjson::integer(object, "commandCount");
    entry.sliceCount = kitjson::integer(object, "sliceCount");
    entry.category = kitjson::optionalText(object, "category");
    entry.source = kitjson::optionalText(object, "source");
    entry.minimalCommandCount = kitjson::integer(object, "minimalCommandCount");
    entry.fullCommandCount = kitjson::integer(object, "fullCommandCount");
    return entry;
}

} // namespace kelzo::layout
