#pragma once

// Kit documents for the kit tests: a small valid kit that a test changes in
// one place, and readers that turn a JSON text into records.
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_definition.h"

#include <QString>

namespace kelzo::test {

// Two templates a and b, one button slice s1 over both, no packs.
inline Json validKitJson()
{
    return Json::parse(R"({
        "kelzoLayoutKit": 1, "id": "k", "title": "Kit",
        "commands": [{"id": "a", "name": "A", "hex": "41"}, {"id": "b", "name": "B", "hex": "42"}],
        "slices": [{"id": "s1", "commandIds": ["a", "b"]}]
    })");
}

inline Json kitJsonPatched(const char *patch)
{
    Json kit = validKitJson();
    kit.merge_patch(Json::parse(patch));
    return kit;
}

inline layout::LayoutKitDefinition kitFrom(const char *json)
{
    return layout::LayoutKitDefinition::fromJson(Json::parse(json));
}

inline QString kitDocumentText(const QString &id, const QString &title = QStringLiteral("Local kit"))
{
    Json kit = validKitJson();
    kit["id"] = id;
    kit["title"] = title;
    return toJsonText(kit);
}

} // namespace kelzo::test
