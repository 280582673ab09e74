// The product catalogue, and devices added, changed and removed the way the
// add and edit pages do it, with what each change means for the layout
// editor.
#include "core/mcp/layout/kv2_tools.h"

#include "core/add_edit/device_form_rules.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

// The address the add page would take, or the refusal naming the tool.
void devRequireAddress(const QString &address, const QString &context)
{
    // An empty text from ipAddressError means the address passes. Otherwise the tool name, that
    // text and the rejected address go through one arg call, so a "%1" typed inside the address is
    // not substituted again.
    const QString error = ipAddressError(address);
    if (!error.isEmpty())
        throw McpToolException(QStringLiteral("%1: %2 (got: %3) — give an IPv4 address such as 192.168.1.20").arg(context, error, address));
}

void devRegisterListProducts(McpServer &server, LayoutMcpBridge *bridge)
{
    // Of the two flags before the schema, the first is true in this file for this reading tool
    // alone, and the second is true for the delete tool alone.
    McpTool tool = layoutTool("kv2_list_products",
                              "The app’s product catalog: modelId, modelName, kvId, kvIdAlt, displayName, category, haspass, "
                              "mainActivity, layoutMode (ru-2|premade|other), isKv2LayoutSurface. Devices are products (kvId) "
                              "bound to a name + IP — use kvId with add_device. Prefer isKv2LayoutSurface=true products for "
                              "layout authoring.",
                              true, false, Json{{"type", "object"}, {"properties", Json::object()}});
    // The handler runs on a later call, long after this function has returned, so it captures the
    // bridge pointer by value. The call's arguments are left unnamed and unread, and the bridge's
    // rows go out as they come.
    tool.handler = [bridge](Json) -> QCoro::Task<McpToolResult> {
        const Json rows = co_await bridge->listProducts();
        co_return McpToolResult::json(rows);
    };
    server.registerTool(std::move(tool));
}

// --- add ---

std::optional<QString> devOptionalText(const Json &args, const char *key)
{
    // Null reads as none, while an empty string comes back as a present, empty value, so the
    // bridge can tell "tag": "" from a call without a tag. Any other type is refused with a
    // KelzoException rather than the McpToolException used by the other refusals here.
    const Json value = layoutValueAt(args, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("add_device: \"%1\" must be a string").arg(QLatin1String(key)));
    return value.get<QString>();
}

LayoutMcpBridge::NewDevice devNewDeviceFrom(const Json &args)
{
    // The three required texts are read first and the address is checked last. A call with both a
    // non-string tag and a bad ip is therefore refused for the tag.
    LayoutMcpBridge::NewDevice device;
    device.productKvId = requiredTextArgument(args, "product_kv_id");
    device.name = requiredTextArgument(args, "name");
    device.address = requiredTextArgument(args, "ip");
    // The model id is optional, and a value that is not a number is passed over without a message,
    // leaving the field at its default. A fraction is cut toward zero, so 12.9 becomes 12. The
    // finite test and the 9.0e18 bound keep the cast defined, because qint64 ends near 9.22e18.
    const Json model = layoutValueAt(args, "product_model_id");
    if (model.is_number_integer())
        device.productModelId = model.get<qint64>();
    else if (model.is_number_float() && std::isfinite(model.get<double>()) && std::abs(model.get<double>()) < 9.0e18)
        device.productModelId = qint64(std::trunc(model.get<double>()));
    device.tag = devOptionalText(args, "tag");
    device.userName = devOptionalText(args, "username");
    device.password = devOptionalText(args, "password");
    devRequireAddress(device.address, QStringLiteral("add_device"));
    return device;
}

Json devAddDeviceReply(const Json &device)
{
    Json out{{"created", true}, {"device", device}};
    // Only a JSON boolean true counts as a layout surface. A missing flag, null or the string
    // "true" compares unequal and leads to the warning below.
    if (layoutValueAt(device, "isKv2LayoutSurface") == Json(true))
        return out;
    const QString mode = layoutValueText(layoutValueAt(device, "layoutMode"));
    const Json activity = layoutValueAt(device, "mainActivity");
    // A mainActivity that is missing, empty or not a string still has to read well in the
    // sentence, so a general phrase takes its place.
    const QString opens = activity.is_string() && !activity.get<QString>().isEmpty() ? activity.get<QString>()
                                                                                        : QStringLiteral("a dedicated page");
    // The warning is added to a reply that still says created is true: the device exists by now,
    // and calling the tool again would ask for another one.
    out["warning"] = QStringLiteral("Product is not a ru-2 layout surface (layoutMode=%1). The app opens %2 and ignores ru-2 "
                                    "layoutData. Use product_kv_id=\"-2\" for layout authoring, or kv2_update_device to rebind "
                                    "later.")
                         .arg(mode, opens);
    // The flag and the mode are repeated at the top level only in the warning case; the plain
    // reply carries them just as part of the device row.
    out["isKv2LayoutSurface"] = false;
    out["layoutMode"] = layoutValueAt(device, "layoutMode");
    return out;
}

void devRegisterAddDevice(McpServer &server, LayoutMcpBridge *bridge)
{
    Json props = Json::object();
    props["product_kv_id"] = Json{{"type", "string"}};
    props["product_model_id"] = Json{{"type", "integer"}, {"description", "Fallback when no kvId matches (see list_products)."}};
    props["name"] = Json{{"type", "string"},
                         {"description", "User-facing label → stored as tag (unless tag is also passed). Not written to displayName."}};
    props["ip"] = Json{{"type", "string"}};
    props["tag"] = Json{{"type", "string"}, {"description", "Short label shown on the home screen tile (defaults to name)."}};
    props["username"] = Json{{"type", "string"}};
    props["password"] = Json{{"type", "string"}};
    // The required list names the same three keys that devNewDeviceFrom insists on, so a change to
    // one belongs in the other too.
    McpTool tool = layoutTool("kv2_add_device",
                              "Creates a device from a catalog product (product_kv_id) + user label + IP. `name` / optional "
                              "`tag` set the home-tile label (tag defaults to name). displayName is taken from the product "
                              "catalog (type name, e.g. Layout v1) — same as devices added in the UI, not a copy of tag. "
                              "Non–ru-2 products still create but return a warning.",
                              false, false,
                              Json{{"type", "object"}, {"properties", props}, {"required", Json::array({"product_kv_id", "name", "ip"})}});
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        LayoutMcpBridge::NewDevice device = devNewDeviceFrom(args);
        // The kvId is copied out first because the record is moved into addDevice on the next
        // line, and the refusal after the await still needs it.
        const QString kvId = device.productKvId;
        // An empty result is reported as an unknown product, so that is the meaning the bridge's
        // addDevice has to give it.
        const std::optional<Json> row = co_await bridge->addDevice(std::move(device));
        if (!row)
            throw McpToolException(QStringLiteral("Unknown product kvId \"%1\" — check list_products").arg(kvId));
        co_return McpToolResult::json(devAddDeviceReply(*row));
    };
    server.registerTool(std::move(tool));
}

// --- update ---

struct DevicePatchColumns {
    // Keyed by stored column name, not by patch key, and handed to updateDeviceRow as it stands:
    // "ip" from the caller sits here as "ipaddr".
    Json columns = Json::object();
    // Patch keys for the reply, in the caller's terms, except that display_name is listed as tag.
    QStringList updated;
    // Notes about keys taken in another sense than their name. An entry does not mean the value
    // was dropped: the text given as display_name is still written to the tag column.
    Json ignoredKeys = Json::array();
    // Set only when the patch asks for another product; devBindProduct dereferences it, so the
    // caller tests it first.
    std::optional<QString> product;
};

DevicePatchColumns devReadDevicePatch(const Json &patch)
{
    // Two patch keys share the tag column. When a patch carries both, the one iterated later
    // overwrites the other.
    static const QHash<QString, QString> columns{{"tag", "tag"},           {"display_name", "tag"}, {"ip", "ipaddr"},
                                                 {"username", "username"}, {"password", "password"}};
    DevicePatchColumns out;
    // The whole patch is read and checked before any write, so one unknown key or wrong type
    // refuses the call with the device untouched.
    for (const auto &[rawKey, value] : patch.items()) {
        const QString key = QString::fromStdString(rawKey);
        // A product key adds no column here. Its columns come from the catalog row, which has to
        // be awaited, and this function is not a coroutine, so only the wanted id is kept for
        // devBindProduct.
        if (key == QLatin1String("product_kv_id") || key == QLatin1String("kv_id")) {
            if (!value.is_string() || value.get<QString>().isEmpty())
                throw McpToolException(QStringLiteral("update_device: \"%1\" must be a non-empty string").arg(key));
            out.product = value.get<QString>();
            out.updated << key;
            continue;
        }
        // The message lists the accepted keys by hand, as does the schema's description of patch;
        // a key added to the table has to be added to both.
        if (!columns.contains(key))
            throw McpToolException(QStringLiteral("update_device: unknown patch key \"%1\" (want: tag, display_name→tag, ip, username, "
                                                  "password, product_kv_id, kv_id)")
                                       .arg(key));
        if (!value.is_string())
            throw McpToolException(QStringLiteral("update_device: \"%1\" must be a string").arg(key));
        // Of the plain columns only ip gets a check beyond being a string, so an empty tag,
        // username or password is accepted and written as empty.
        if (key == QLatin1String("ip"))
            devRequireAddress(value.get<QString>(), QStringLiteral("update_device"));
        out.columns[columns.value(key).toStdString()] = value;
        if (key == QLatin1String("display_name")) {
            out.updated << QStringLiteral("tag");
            out.ignoredKeys.push_back(Json{{"key", "display_name"},
                                           {"reason", "aliased to tag — displayName is the catalog product type (not editable); use "
                                                      "tag for the user-facing label"}});
        } else {
            out.updated << key;
        }
    }
    // A patch with tag, display_name and ip collects tag twice; this leaves tag and ip, and the
    // sort then gives ip, tag whatever order the keys came in.
    out.updated.removeDuplicates();
    std::sort(out.updated.begin(), out.updated.end());
    return out;
}

void devBindProduct(DevicePatchColumns &patch, const Json &products)
{
    // Needs patch.product to be set. The first catalog row whose kvId or kvIdAlt equals it
    // supplies the columns, and later rows are not looked at.
    const QString wanted = *patch.product;
    for (const Json &row : products) {
        const Json kvId = layoutValueAt(row, "kvId");
        const Json kvIdAlt = layoutValueAt(row, "kvIdAlt");
        // Null ids are ruled out before they are turned into text, so a row without an id cannot
        // match by the text that null would give.
        if ((kvId.is_null() || layoutValueText(kvId) != wanted) && (kvIdAlt.is_null() || layoutValueText(kvIdAlt) != wanted))
            continue;
        // The row's own kvId is stored even when the match came through kvIdAlt. It may then be
        // null, whereas the columns below are added only when the row has a value for them.
        patch.columns["kvId"] = kvId;
        if (!kvIdAlt.is_null())
            patch.columns["kvIdAlt"] = kvIdAlt;
        const Json displayName = layoutValueAt(row, "displayName");
        if (displayName.is_string() && !displayName.get<QString>().isEmpty())
            patch.columns["displayName"] = displayName;
        // A model id held as a float is cut to a whole number, so 42.0 is stored as 42. Other
        // non-null kinds pass through unchanged.
        const Json model = layoutValueAt(row, "modelId");
        if (model.is_number_integer())
            patch.columns["modelid"] = model;
        else if (model.is_number_float())
            patch.columns["modelid"] = qint64(std::trunc(model.get<double>()));
        else if (!model.is_null())
            patch.columns["modelid"] = model;
        return;
    }
    // Thrown before updateDeviceRow is reached, so nothing is written. The separate code and the
    // id in the data let a client recognise the case without reading the message.
    throw McpToolException(QStringLiteral("Unknown product_kv_id \"%1\" — check list_products").arg(wanted),
                           QStringLiteral("unknown_product"), Json{{"product_kv_id", wanted}});
}

Json devUpdateDeviceReply(const QString &deviceId, const Json &before, const DevicePatchColumns &patch, const Json &device)
{
    // Everything about the old state comes from the row read before the write, since the device
    // row passed in already holds the new values.
    const Json oldKvId = layoutValueAt(before, "kvId");
    const Json oldActivity = layoutValueAt(before, "mainActivity");
    // This local helper hides the function of the same name above. It turns any non-null value
    // into text instead of refusing what is not a string.
    auto devOptionalText = [](const Json &value) {
        return value.is_null() ? std::optional<QString>() : std::optional<QString>(layoutValueText(value));
    };
    // The old mode is worked out again from the old activity and kvId, while the new one is read
    // from the returned row. The two texts are compared below.
    const QString oldMode = mcpLayoutMode(devOptionalText(oldActivity), devOptionalText(oldKvId));
    const QString newMode = layoutValueText(layoutValueAt(device, "layoutMode"));
    Json out{{"device_id", deviceId}, {"updated", patch.updated}, {"device", device}};
    if (!patch.ignoredKeys.empty())
        out["ignoredKeys"] = patch.ignoredKeys;
    // Present whenever the old row had a kvId, even if the patch left the product alone, so its
    // presence does not signal a rebind.
    if (!oldKvId.is_null())
        out["previousKvId"] = layoutValueText(oldKvId);
    const Json newKvId = layoutValueAt(device, "kvId");
    if (!newKvId.is_null())
        out["kvId"] = layoutValueText(newKvId);
    out["layoutMode"] = newMode;
    // Derived from the mode text, so the flag and layoutMode in one reply cannot disagree.
    out["isKv2LayoutSurface"] = newMode == QLatin1String("ru-2");
    // The hint appears only when the mode changed. Going from "ru-2" to "premade" gives the second
    // text with "premade" in it, and a patch that leaves the mode as it was gives none.
    if (newMode != oldMode)
        out["hint"] = newMode == QLatin1String("ru-2")
                          ? QStringLiteral("Device now opens the ru-2 layout editor; existing layoutData will be visible there.")
                          : QStringLiteral("Device now opens a %1 surface; ru-2 layoutData will be ignored by the UI until rebound "
                                           "to product_kv_id=\"-2\".")
                                .arg(newMode);
    return out;
}

void devRegisterUpdateDevice(McpServer &server, LayoutMcpBridge *bridge)
{
    // The schema leaves patch an open object and names its keys only in the description, so
    // devReadDevicePatch is where unknown keys are caught.
    const Json schema{
        {"type", "object"},
        {"properties", Json{{"device_id", Json{{"type", "string"}}},
                            {"patch", Json{{"type", "object"},
                                           {"description", "{tag?, display_name? (aliased to tag), ip?, username?, password?, "
                                                           "product_kv_id?, kv_id?}"}}}}},
        {"required", Json::array({"device_id", "patch"})}};
    McpTool tool = layoutTool("kv2_update_device",
                              "Updates a stored device with the provided keys only: tag (user label), ip, username, password, "
                              "product_kv_id (rebinds kvId/modelid/kvIdAlt and resets displayName from the catalog). "
                              "display_name is accepted as an alias for tag (displayName itself is product-type, not editable "
                              "— same as the UI).",
                              false, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json patchArg = layoutValueAt(args, "patch");
        // An empty object is refused too, so a call that changes nothing is not answered as an
        // update.
        if (!patchArg.is_object() || patchArg.empty())
            throw McpToolException(QStringLiteral("update_device: \"patch\" must be a non-empty object"));
        // Read ahead of the write for two reasons: an unknown id is refused before the patch is
        // parsed, and the reply needs the old kvId and mode.
        const std::optional<Json> before = co_await bridge->getDevice(deviceId);
        if (!before)
            throw McpToolException(QStringLiteral("Unknown device: ") + deviceId);
        DevicePatchColumns patch = devReadDevicePatch(patchArg);
        // The catalog is fetched only for a rebind; a patch of just the tag or address goes
        // straight to the write.
        if (patch.product) {
            const Json products = co_await bridge->listProducts();
            devBindProduct(patch, products);
        }
        // The bridge is used again after an await. Captures live in the closure and not in the
        // coroutine frame, so the registered handler must stay alive while a call is suspended.
        const std::optional<Json> device = co_await bridge->updateDeviceRow(deviceId, patch.columns);
        if (!device)
            throw McpToolException(QStringLiteral("Failed to update device ") + deviceId);
        co_return McpToolResult::json(devUpdateDeviceReply(deviceId, *before, patch, *device));
    };
    server.registerTool(std::move(tool));
}

McpToolResult devDeletedReply(const QString &deviceId)
{
    return McpToolResult::json(Json{{"device_id", deviceId}, {"deleted", true}});
}

void devRegisterDeleteDevice(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"}, {"properties", Json{{"device_id", Json{{"type", "string"}}}}}, {"required", Json::array({"device_id"})}};
    McpTool tool = layoutTool("kv2_delete_device",
                              "Removes the device (and its stored layout) from the app DB. Destructive — the device disappears "
                              "from the app’s list.",
                              false, true, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        // There is no lookup beforehand, so an unknown id and a failed removal both arrive as
        // false and share one message. The not applies to the awaited result, not to the task.
        if (!co_await bridge->deleteDevice(deviceId))
            throw McpToolException(QStringLiteral("Failed to delete device ") + deviceId);
        co_return devDeletedReply(deviceId);
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Registration only stores handlers, and the bridge is first used when a tool is called. The
// handlers keep the raw pointer without owning it, so the bridge must outlive them.
void registerKv2DeviceCrudTools(McpServer &server, LayoutMcpBridge *bridge)
{
    devRegisterListProducts(server, bridge);
    devRegisterAddDevice(server, bridge);
    devRegisterUpdateDevice(server, bridge);
    devRegisterDeleteDevice(server, bridge);
}

} // namespace kelzo
