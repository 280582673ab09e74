/*
 * Turns the record of one imported kit into JSON and back; a record read from an object without
 * selections still comes out usable.
 */
#include "core/layout/kits/layout_kit_membership.h"

#include "core/layout/kits/layout_kit_values.h"

namespace kelzo::layout {

Json LayoutKitMembership::toJson() const
{
    Json object = Json::object();
    object["kitId"] = kitId;
    // An unset version leaves the key out instead of storing null.
    if (kitVersion)
        object["kitVersion"] = *kitVersion;
    object["asset"] = asset;
    object["selectedTemplateIds"] = selectedTemplateIds;
    object["selectedPackIds"] = selectedPackIds;
    return object;
}

LayoutKitMembership LayoutKitMembership::fromJson(const Json &object)
{
    LayoutKitMembership membership;
    membership.kitId = kitjson::text(object, "kitId");
    membership.kitVersion = kitjson::integer(object, "kitVersion");
    membership.asset = kitjson::text(object, "asset");
    // A list that yields no value becomes an empty one.
    membership.selectedTemplateIds = kitjson::textList(object, "selectedTemplateIds").value_or(QStringList());
    membership.selectedPackIds = kitjson::textList(object, "selectedPackIds").value_or(QStringList());
    return membership;
}

} // namespace kelzo::layout
