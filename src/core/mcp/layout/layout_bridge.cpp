/*
 * Gives the layout tools their way into the app: device and product rows as JSON, device records,
 * stored layouts, command runs, live variables, component presets and new ids. A device comes in
 * as a text id, which is parsed and looked up in the device list before anything is done with it.
 * Layout reads and writes go through the layout documents service, and a stored layout that cannot
 * be read ends in one shared refusal unless the caller agreed to replace it. The surface fields of
 * a row depend on the product catalog, so loadCatalog is awaited before rows are built. Both ways
 * to run a command meet in runQueued, which waits on the shared command queue.
 */
#include "core/mcp/layout/layout_bridge.h"

#include "core/layout/family.h"
#include "core/services/service_provider.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/data/device_identity.h"
#include "core/devices/framework/family_services.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_usage.h"
#include "core/layout/editor/presets/component_preset_catalog_entry.h"
#include "core/layout/editor/presets/component_presets.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_importer.h"
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_errors.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_kit_api_view.h"
#include "core/mcp/layout/layout_unreadable_refusal.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/layout/storage/layout_storage.h"
#include "core/common/error_text.h"
#include "core/common/mcp_device_lock.h"
#include "core/mcp/mcp_protocol.h"
#include "core/sync/sync_sender.h"
#include "platform/app_paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>

namespace kelzo {

// Sorts a device or product into "ru-2", "premade" or "other". The tests run from strongest to
// weakest: the layout kind in the kv id, then the main activity, then the form of the kv id, and
// the first that decides ends the search.
QString mcpLayoutMode(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId)
{
    // Comes before the activity tests, so a record whose kv id is the layout kind is "ru-2" even
    // when its product names a MainPageKV activity.
    if (kvId && *kvId == layout::kLayoutKind)
        return QStringLiteral("ru-2");
    if (mainActivity && *mainActivity == QLatin1String("MainPageRU-2"))
        return QStringLiteral("ru-2");
    // A non-empty activity settles the mode by itself and the kv id is not looked at again.
    // "MainPageKV7" gives "premade", while a name with none of the known beginnings gives "other".
    // An empty activity counts as none and falls through.
    if (mainActivity && !mainActivity->isEmpty()) {
        const QString &activity = *mainActivity;
        if (activity.startsWith(QLatin1String("MainPageRemote")) || activity == QLatin1String("MainPageWebShortcut")
            || activity == QLatin1String("MainPageinDevelopment"))
            return QStringLiteral("other");
        return activity.startsWith(QLatin1String("MainPageKV")) ? QStringLiteral("premade") : QStringLiteral("other");
    }
    // Reached without an activity. A missing or empty kv id, or one such as "12", gives "premade";
    // one that starts with a minus sign and is not the layout kind gives "other".
    if (!kvId || !kvId->startsWith(QLatin1Char('-')))
        return QStringLiteral("premade");
    return QStringLiteral("other");
}

// Asks mcpLayoutMode instead of testing the ids itself, so the yes or no here cannot drift from
// the mode shown in the rows.
bool mcpIsKv2LayoutSurface(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId)
{
    return mcpLayoutMode(mainActivity, kvId) == QLatin1String("ru-2");
}

namespace {

// Reads a member as text. Absent, null and a row that is no object all give none; a value of
// another kind comes back as its JSON, so the number 7 becomes "7". An empty text stays an empty
// text and is not turned into none.
std::optional<QString> textOf(const Json &row, const char *key)
{
    if (!row.is_object() || !row.contains(key) || row[key].is_null())
        return std::nullopt;
    const Json &value = row[key];
    if (value.is_string())
        return value.get<QString>();
    return QString::fromStdString(value.dump());
}

// Sums up one side of the port list as a count and the names. Entries without a name are left out
// of both: two ports of which one is named "TV" give count 1 and names ["TV"]. A side with no
// named port gives null instead of a count of 0.
Json portsSide(const Json &side)
{
    if (!side.is_object())
        return nullptr;
    Json names = Json::array();
    for (const auto &[key, entry] : side.items())
        if (entry.is_object() && entry.contains("name"))
            names.push_back(entry["name"]);
    if (names.empty())
        return nullptr;
    return Json{{"count", names.size()}, {"names", names}};
}

// Turns the stored port text into the "ports" value of a detailed row. If one side has names and
// the other has none, the object is still returned with null for the empty side; null as a whole
// means neither side had any.
Json portsSummary(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    Json parsed;
    try {
        parsed = parseJson(text.toUtf8());
    } catch (const KelzoException &) {
        // Text that is not JSON gives null like an empty one, so a record with a broken port list
        // still gets its row.
        return nullptr;
    }
    if (!parsed.is_object())
        return nullptr;
    Json outputs = portsSide(parsed.value("outputs", Json()));
    Json inputs = portsSide(parsed.value("inputs", Json()));
    if (outputs.is_null() && inputs.is_null())
        return nullptr;
    return Json{{"outputs", outputs}, {"inputs", inputs}};
}

// Takes the name out of the stored layout text by plain JSON parsing, without the layout reader. A
// layout that reader refuses can therefore still show its name.
Json layoutName(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    try {
        const Json parsed = parseJson(text.toUtf8());
        if (parsed.is_object() && parsed.contains("name") && !parsed["name"].is_null()) {
            const Json &name = parsed["name"];
            return name.is_string() ? name : Json(QString::fromStdString(name.dump()));
        }
    } catch (const KelzoException &) {
    }
    // Also reached after a parse failure, which the empty handler above lets pass: a row is built
    // even when the layout text is broken, with null for its name.
    return nullptr;
}

// Turns the id given by a tool into the number the records carry. Letters, an empty text and a
// number too large for 64 bits make toLongLong report failure and are refused here, before a
// lookup is tried.
qint64 parseDeviceId(const QString &deviceId)
{
    bool ok = false;
    const qint64 id = deviceId.toLongLong(&ok);
    if (!ok)
        throw McpToolException(QStringLiteral("device_id must be numeric (got: %1)").arg(deviceId));
    return id;
}

// By the record's kv id (either of the product's), else by its model id.
std::optional<ProductItem> productForDevice(const ProductData &catalog, const DeviceItem &record)
{
    // An empty kv id names no product (every product without a second id
    // has an empty one).
    const QString kvId = record.kvId.get();
    // The first product in catalog order with a matching kv id wins. The model id is asked after
    // the whole list has been searched, so a kv id match counts for more than a model match.
    for (const ProductItem &product : catalog.allProducts)
        if (!kvId.isEmpty() && (product.kvId == kvId || product.kvIdAlt == kvId))
            return product;
    return catalog.byModelId(record.modelid.get());
}

// The keys kvId and mainActivity must keep these names: mcpAttachLayoutSurface reads them back
// from this row to work out the mode.
Json productRow(const ProductItem &product)
{
    return Json{{"modelId", product.id},           {"modelName", product.modelName},
                {"kvId", product.kvId},            {"kvIdAlt", product.kvIdAlt},
                {"displayName", product.displayName}, {"category", product.category},
                {"haspass", product.haspass},      {"mainActivity", product.mainActivity}};
}

} // namespace

// Returns a copy of the row with the surface fields added; the row passed in stays as it was. An
// activity given by the caller goes before the row's own, even when it is empty: the mode is then
// worked out from the kv id alone, and a mainActivity already in the row is left in place.
Json mcpAttachLayoutSurface(const Json &row, const std::optional<QString> &mainActivity)
{
    const std::optional<QString> kvId = textOf(row, "kvId");
    const std::optional<QString> activity = mainActivity ? mainActivity : textOf(row, "mainActivity");
    const QString mode = mcpLayoutMode(activity, kvId);
    Json out = row;
    if (activity && !activity->isEmpty())
        out["mainActivity"] = *activity;
    out["layoutMode"] = mode;
    out["isKv2LayoutSurface"] = mode == QLatin1String("ru-2");
    return out;
}

AppLayoutMcpBridge::AppLayoutMcpBridge(ServiceProvider &context) : m_context(context), m_kits(context.paths()) {}

// The lookup for calls that cannot go on without the device: an unknown id throws, where getDevice
// and getDeviceSurface answer none. The record is returned by value, so a coroutine that suspends
// afterwards holds no reference into the device list.
DeviceItem AppLayoutMcpBridge::requireDevice(const QString &deviceId) const
{
    const qint64 id = parseDeviceId(deviceId);
    for (const DeviceItem &record : m_context.devices().allDevices)
        if (record.id.get() == id)
            return record;
    throw McpToolException(QStringLiteral("Unknown device: ") + deviceId);
}

namespace {

// The surface part of a device row, at its end.
void putLayoutSurface(Json &row, const ProductData &catalog, const DeviceItem &record)
{
    // The device record has no activity of its own, so it is taken from the matching product.
    // Without a product, or with one whose activity is empty, the mainActivity key is left out and
    // the mode rests on the record's kv id, which is why the callers load the catalog first.
    const std::optional<ProductItem> product = productForDevice(catalog, record);
    std::optional<QString> activity;
    if (product && !product->mainActivity.isEmpty()) {
        activity = product->mainActivity;
        row["mainActivity"] = product->mainActivity;
    }
    const QString mode = mcpLayoutMode(activity, record.kvId.get());
    row["layoutMode"] = mode;
    row["isKv2LayoutSurface"] = mode == QLatin1String("ru-2");
}

} // namespace

// Builds the row from the record and the catalog as they are in memory, and awaits nothing. The
// stored user name and password are not among its keys. With detailed set, the port names are
// parsed and added too.
Json AppLayoutMcpBridge::deviceRowForMcp(const DeviceItem &record, bool detailed) const
{
    Json row = Json::object();
    // The id goes out as text, the form in which the other methods take it back and parse it.
    row["id"] = QString::number(record.id.get());
    row["name"] = record.displayName.get();
    row["displayName"] = record.displayName.get();
    row["tag"] = record.tag.get();
    row["host"] = record.ipaddr.get();
    row["modelid"] = record.modelid.get();
    row["kvId"] = record.kvId.get();
    row["kvIdAlt"] = record.kvIdAlt.get();
    row["layoutName"] = layoutName(record.layoutData.get());
    // Tells whether there is layout text, not whether it can be read: with broken text this is
    // true while layoutName is null.
    row["hasLayout"] = !record.layoutData.get().isEmpty();
    row["listorder"] = record.listorder.get();
    if (detailed)
        row["ports"] = portsSummary(record.portnamelist.get());
    putLayoutSurface(row, m_context.catalog(), record);
    return row;
}

// Loads the products when the list is empty and otherwise returns at once, so callers can await it
// freely before they use the catalog. A load that leaves the list empty is tried again on the next
// call.
QCoro::Task<> AppLayoutMcpBridge::loadCatalog()
{
    if (m_context.catalog().allProducts.isEmpty())
        co_await m_context.catalog().getAllProduct();
}

QCoro::Task<Json> AppLayoutMcpBridge::listDevices()
{
    co_await loadCatalog();
    Json rows = Json::array();
    // The catalog load is the one wait, and it lies before the loop. Nothing is awaited while the
    // references into the device list are in use; keep it so when adding to the loop.
    for (const DeviceItem &record : m_context.devices().allDevices)
        rows.push_back(deviceRowForMcp(record));
    co_return rows;
}

QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::getDevice(QString deviceId)
{
    // The id is parsed before the catalog load, so a malformed one is refused without that wait.
    // The list is searched after the wait and so shows the devices as they are then.
    const qint64 id = parseDeviceId(deviceId);
    co_await loadCatalog();
    for (const DeviceItem &record : m_context.devices().allDevices)
        if (record.id.get() == id)
            co_return deviceRowForMcp(record, true);
    co_return std::nullopt;
}

// A lighter getDevice for callers that need just the surface: it takes the kv id and the surface
// fields and does not parse the layout or the port text. An unknown device gives none, a malformed
// id throws.
QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::getDeviceSurface(QString deviceId)
{
    const qint64 id = parseDeviceId(deviceId);
    co_await loadCatalog();
    for (const DeviceItem &record : m_context.devices().allDevices) {
        if (record.id.get() != id)
            continue;
        Json row{{"kvId", record.kvId.get()}};
        putLayoutSurface(row, m_context.catalog(), record);
        co_return row;
    }
    co_return std::nullopt;
}

QCoro::Task<Json> AppLayoutMcpBridge::listProducts()
{
    co_await loadCatalog();
    Json rows = Json::array();
    for (const ProductItem &product : m_context.catalog().allProducts) {
        const Json row = productRow(product);
        // No activity is passed, so the one from productRow is used. Products and devices get
        // their mode from the same rules.
        rows.push_back(mcpAttachLayoutSurface(row));
    }
    co_return rows;
}

// Resolves the product, stores a new record and answers with its row. None means that no product
// matched and nothing was stored; a failed insert throws.
QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::addDevice(NewDevice device)
{
    co_await loadCatalog();
    const ProductData &catalog = m_context.catalog();
    std::optional<ProductItem> product;
    // An empty kv id in the request is skipped, since it would match the products whose second id
    // is empty. The model id below is a fallback, used when the kv id was empty or matched
    // nothing.
    for (const ProductItem &candidate : catalog.allProducts)
        if (!device.productKvId.isEmpty()
            && (candidate.kvId == device.productKvId || candidate.kvIdAlt == device.productKvId)) {
            product = candidate;
            break;
        }
    if (!product && device.productModelId)
        product = catalog.byModelId(*device.productModelId);
    if (!product)
        co_return std::nullopt;

    // The new device goes to the end of the list. Orders 0, 1 and 4 give 5; with no devices the
    // highest stays -1 and the new order is 0.
    qint64 highest = -1;
    for (const DeviceItem &record : m_context.devices().allDevices)
        highest = std::max<qint64>(highest, record.listorder.get());
    const QString tag = device.tag.value_or(device.name);
    // The id of -1 stands in until the insert, after which the real one is read from this same
    // item. The kv ids come from the product and not from the request, so a request that matched
    // on the second id still stores both in their own places.
    DeviceItem item = DeviceItem::fromMap(Json{{"id", -1},
                                               {"tag", tag},
                                               {"ipaddr", device.address},
                                               {"username", device.userName.value_or(QString())},
                                               {"password", device.password.value_or(QString())},
                                               {"modelid", product->id},
                                               {"kvId", product->kvId},
                                               {"kvIdAlt", product->kvIdAlt},
                                               {"displayName", product->displayName},
                                               {"modenamelist", ""},
                                               {"portnamelist", ""},
                                               {"savemodelist", ""},
                                               {"data", ""},
                                               {"layoutData", ""},
                                               {"listorder", highest < 0 ? 0 : highest + 1}});
    // The store's own reason is added to the message when it gives one; otherwise the message ends
    // after the name and address.
    if (!co_await m_context.devices().insertDevice(item)) {
        const QString problem = m_context.devices().lastWriteProblem();
        throw McpToolException(QStringLiteral("Failed to insert device \"%1\" (%2)").arg(device.name, device.address)
                               + (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem));
    }
    const QString newId = QString::number(item.id.get());
    // The row is read back through the device list, so the reply has the same form as a later
    // getDevice for this device.
    if (std::optional<Json> row = co_await getDevice(newId))
        co_return row;
    // The fallback when the list does not show the new id. It is built from the request and the
    // product and has fewer keys than a full row: hasLayout, listorder and ports, for instance,
    // are not in it.
    Json row{{"id", newId},
             {"name", product->displayName},
             {"displayName", product->displayName},
             {"tag", tag},
             {"host", device.address},
             {"modelid", product->id},
             {"kvId", product->kvId},
             {"layoutName", nullptr}};
    co_return mcpAttachLayoutSurface(row, product->mainActivity);
}

// Lays the patch over the record's full map and writes the whole map back, so fields the patch
// does not name keep the values of the record read here. Patch keys are used as they come and must
// be keys of that map, which are not the same as those of a device row: the address is "ipaddr"
// there and "host" in the row.
QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::updateDeviceRow(QString deviceId, Json patch)
{
    const DeviceItem record = requireDevice(deviceId);
    Json map = record.toMap();
    if (patch.is_object())
        for (const auto &[key, value] : patch.items())
            map[key] = value;
    // The patch never holds the layout: it stays as the store holds it.
    if (const std::optional<QString> layout = m_context.devices().storedLayoutText(record.id.get()))
        map["layoutData"] = *layout;
    // A failed write ends in two ways: with a reason from the store it throws, without one it
    // gives none. A caller must therefore not read none as an unknown device, which has already
    // thrown at the top.
    if (!co_await m_context.devices().updateDeviceFromMap(record.id.get(), map)) {
        // A refusal says why, in the store's words.
        if (const QString problem = m_context.devices().lastWriteProblem(); !problem.isEmpty())
            throw McpToolException(QStringLiteral("Failed to update device %1: %2").arg(deviceId, problem));
        co_return std::nullopt;
    }
    // Answers from the device list after the write and not from the patched map, so the reply
    // shows what the update left there.
    co_return co_await getDevice(deviceId);
}

// An unknown or malformed id throws in requireDevice; false is left to mean that the store did not
// delete a device that was found.
QCoro::Task<bool> AppLayoutMcpBridge::deleteDevice(QString deviceId)
{
    const DeviceItem record = requireDevice(deviceId);
    co_return co_await m_context.devices().deleteDevice(record.id.get());
}

// Builds the refusal and leaves the throw to the caller. The side changes the wording, so that a
// copy between two devices says which of them could not be read. The error code stays
// "layout_unreadable" for each side, so a client can test for that and ignore the text.
McpToolException mcpUnreadableLayoutRefusal(const QString &deviceId, const layout::LayoutReadReport &report,
                                            McpUnreadableSide side)
{
    Json issues = Json::array();
    for (const layout::LayoutIssue &issue : report.issues)
        issues.push_back(issue.message);
    QString who = QStringLiteral("device ") + deviceId;
    QString force = QStringLiteral("Nothing was written. Pass force:true to replace the stored layout (what it holds is lost).");
    QString hint = QStringLiteral("repair the stored layout in the app's recovery wizard, or force:true to replace it");
    if (side == McpUnreadableSide::source) {
        who = QStringLiteral("source device ") + deviceId;
        force = QStringLiteral("Nothing was copied. Pass force:true to copy its empty stand-in instead.");
        hint = QStringLiteral("repair the source's stored layout in the app's recovery wizard first");
    } else if (side == McpUnreadableSide::destination) {
        // The hint is not replaced here: the general one, to repair or replace the stored layout,
        // fits the destination as well. For a source it would not, since force there copies an
        // empty layout and leaves the source alone.
        who = QStringLiteral("destination device ") + deviceId;
        force = QStringLiteral("Nothing was written. Pass force:true to replace the destination's stored layout (what it "
                               "holds is lost).");
    }
    return McpToolException(QStringLiteral("layout_unreadable: %1: %2. %3").arg(who, report.unreadableMessage(), force),
                            QStringLiteral("layout_unreadable"),
                            Json{{"device_id", deviceId},
                                 {"strictError", report.strictErrorText ? Json(*report.strictErrorText) : Json(nullptr)},
                                 {"issues", issues},
                                 {"storedJsonInvalid", report.storedJsonInvalid},
                                 {"storedLength", report.storedJsonText ? report.storedJsonText->size() : 0},
                                 {"hint", hint}});
}

// Gives the layout as the model writes it, not the stored characters, so spacing and anything the
// model does not keep can differ from the store. Where the outcome holds no model, the text of an
// empty layout is returned.
QCoro::Task<QString> AppLayoutMcpBridge::getLayoutJson(QString deviceId, bool replaceUnreadable)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layoutDocuments().readStored(record.id.get());
    if (outcome.unreadable && !replaceUnreadable)
        throw mcpUnreadableLayoutRefusal(deviceId, layout::LayoutReadReport::of(outcome));
    const Json json = outcome.model ? outcome.model->toJson() : layout::LayoutModel().toJson();
    co_return toJsonText(json);
}

// Asks findOpen, which is used here as a mere lookup, and answers false for an id that is no
// number instead of throwing.
bool AppLayoutMcpBridge::isLayoutOpen(const QString &deviceId)
{
    bool ok = false;
    const qint64 id = deviceId.toLongLong(&ok);
    return ok && m_context.layoutDocuments().findOpen(id) != nullptr;
}

// Stores a whole layout given as text. Parsing and reading come first, so text that is no JSON
// object or that neither reader takes is refused before images are imported or the store is
// touched. The result is a warning text, empty when there is nothing to tell; a failure throws.
QCoro::Task<QString> AppLayoutMcpBridge::saveLayoutJson(QString deviceId, QString layoutJson, bool replaceUnreadable)
{
    const DeviceItem record = requireDevice(deviceId);
    Json parsed;
    try {
        parsed = parseJson(layoutJson.toUtf8());
    } catch (const KelzoException &error) {
        throw McpToolException(QStringLiteral("Layout JSON is malformed: ") + error.message());
    }
    if (!parsed.is_object())
        throw McpToolException(QStringLiteral("Layout JSON is not an object"));

    // Strict first; a layout only the lenient reader takes is stored as it
    // recovered it, and the caller hears what was lost. The strict reading
    // is what the stored text reads as, for an open layout to take over: the
    // layout keeps no image bytes, which travel beside it.
    layout::LayoutIssues issues;
    // From here on exactly one of the two is set: model when the strict reader took the layout,
    // recovered when just the lenient one did. The text to store and the edit handed to an open
    // layout both depend on which it is.
    std::optional<Json> recovered;
    std::shared_ptr<layout::LayoutModel> model;
    try {
        model = std::make_shared<layout::LayoutModel>(layout::LayoutSerializer::deserialize(layout::stripImageAssets(parsed)));
    } catch (const KelzoException &) {
        try {
            recovered = layout::deserializeStrictThenLenient(layout::stripImageAssets(parsed), &issues).toJson();
        } catch (const KelzoException &error) {
            throw McpToolException(QStringLiteral("Layout did not pass the app deserializer: ") + error.message());
        }
    }

    const layout::LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
    // Works on the parsed text, which still holds the image assets; the readers above were given a
    // stripped copy. Unpacking after them means a layout they refuse leaves no images behind.
    const layout::LayoutImageUnpackResult unpacked =
        layout::unpackLayoutImageAssets(stores, parsed, layout::MediaProvenance::mcpImport);
    // A recovered layout must win over the unpacked one: the latter still has the content that the
    // strict reader refused.
    const QString text = toJsonText(recovered ? *recovered : unpacked.layout);

    std::optional<layout::LayoutOutsideEdit> outsideEdit;
    // Without a strict model no edit is handed over, and writeFromOutside gets the text alone.
    if (model) {
        outsideEdit.emplace();
        outsideEdit->model = std::move(model);
    }
    bool saved = false;
    try {
        saved = co_await m_context.layoutDocuments().writeFromOutside(
            record.id.get(), text,
            replaceUnreadable ? layout::UnreadableStoredLayout::replace : layout::UnreadableStoredLayout::refuse,
            std::move(outsideEdit));
    } catch (const layout::LayoutUnreadableError &) {
        // The stored layout is read again to get the details for the refusal, as the exception
        // itself is not used. This must stay a plain call, since C++ does not allow co_await
        // inside a handler.
        throw mcpUnreadableLayoutRefusal(deviceId, layout::LayoutReadReport::of(m_context.layoutDocuments().readStored(record.id.get())));
    }
    if (!saved)
        throw McpToolException(QStringLiteral("Failed to persist layout for device ") + deviceId);

    // Collects what the caller should hear about a save that went through. Two imported and one
    // rejected image give "imported 2 local image asset(s); rejected 1 image asset(s)", followed
    // by the warnings of the unpacking and the recovery note.
    QStringList parts;
    if (unpacked.importedCount > 0)
        parts << QStringLiteral("imported %1 local image asset(s)").arg(unpacked.importedCount);
    if (!unpacked.rejected.isEmpty())
        parts << QStringLiteral("rejected %1 image asset(s)").arg(unpacked.rejected.size());
    parts << unpacked.warnings;
    if (!issues.isEmpty())
        parts << layoutLenientRecoveryNote(issues);
    if (parts.isEmpty())
        co_return QString();
    const QString warning = parts.join(QStringLiteral("; "));
    qInfo().noquote() << QStringLiteral("MCP layout save (%1): %2").arg(deviceId, warning);
    co_return warning;
}

// Opens a session for an edit that commitLayoutEdit later stores. The refusal takes its details
// from the session's own report, so it describes the very reading the session would have worked
// on.
std::unique_ptr<layout::LayoutEditSession> AppLayoutMcpBridge::beginLayoutEdit(QString deviceId, bool replaceUnreadable)
{
    const DeviceItem record = requireDevice(deviceId);
    auto session = std::make_unique<layout::LayoutEditSession>(m_context.layoutDocuments(), record.id.get());
    if (session->isUnreadable() && !replaceUnreadable)
        throw mcpUnreadableLayoutRefusal(deviceId, session->readReport());
    return session;
}

// Stores the session's draft with the given stamp and turns failures into the same refusals as
// saveLayoutJson. The session is passed by reference into a coroutine, so the caller must keep it
// alive until the task has finished.
QCoro::Task<> AppLayoutMcpBridge::commitLayoutEdit(layout::LayoutEditSession &session, qint64 stamp, bool replaceUnreadable,
                                                   std::optional<QString> text)
{
    const QString deviceId = QString::number(session.deviceId());
    bool saved = false;
    try {
        saved = co_await session.commit(stamp,
                                        replaceUnreadable ? layout::UnreadableStoredLayout::replace
                                                          : layout::UnreadableStoredLayout::refuse,
                                        std::move(text));
    } catch (const layout::LayoutUnreadableError &) {
        throw mcpUnreadableLayoutRefusal(deviceId, layout::LayoutReadReport::of(m_context.layoutDocuments().readStored(session.deviceId())));
    }
    if (!saved)
        throw McpToolException(QStringLiteral("Failed to persist layout for device ") + deviceId);
}

QString layoutLenientRecoveryNote(const layout::LayoutIssues &issues)
{
    QStringList messages;
    for (const layout::LayoutIssue &issue : issues)
        messages << issue.message;
    // The count goes in first and the messages last, so a "%1" inside a message is not taken for a
    // place to fill. Two issues "a" and "b" give "… with 2 issue(s): a | b".
    return QStringLiteral("Recovered via lenient path with %1 issue(s): %2").arg(issues.size()).arg(messages.join(" | "));
}

// Shortens a long device reply for the tool's answer. 500 characters pass unchanged; 501 become
// the first 500 and "… (501 chars total)", so the result can be longer than the limit, and the
// reader learns how much was cut.
QString mcpCutCommandReply(const QString &reply)
{
    constexpr int kLimit = 500;
    if (reply.size() <= kLimit)
        return reply;
    return reply.left(kLimit) + QStringLiteral("… (%1 chars total)").arg(reply.size());
}

// Runs a command that the device's stored layout holds. The command is looked up in the stored
// layout and not in an open document. There is no force here: an unreadable layout is refused
// outright, since it has no command list to rely on.
QCoro::Task<QString> AppLayoutMcpBridge::executeCommand(QString deviceId, QString commandId, McpCall call)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layoutDocuments().readStored(record.id.get());
    if (outcome.unreadable)
        throw mcpUnreadableLayoutRefusal(deviceId, layout::LayoutReadReport::of(outcome));
    if (!outcome.hadStoredLayout || !outcome.model)
        throw McpToolException(QStringLiteral("Device %1 has no stored layout").arg(deviceId));
    std::optional<layout::LayoutCommand> command;
    // The first command with the id is taken, should the list hold it twice.
    for (const layout::LayoutCommand &candidate : outcome.model->commands)
        if (candidate.id == commandId) {
            command = candidate;
            break;
        }
    if (!command)
        throw McpToolException(QStringLiteral("Device %1 layout has no command \"%2\"").arg(deviceId, commandId));
    co_return co_await runQueued(record, *command, QStringLiteral("command"), std::move(call));
}

// Runs a command the caller supplies in full. It is not looked up in the layout, so the device
// needs no stored one; the JSON just has to read as a command.
QCoro::Task<QString> AppLayoutMcpBridge::executeCommandJson(QString deviceId, Json command, McpCall call)
{
    const DeviceItem record = requireDevice(deviceId);
    std::optional<layout::LayoutCommand> resolved;
    try {
        // Thrown inside the try on purpose: a value that is no object then gets the same refusal
        // as one with bad fields.
        if (!command.is_object())
            throw KelzoException(QStringLiteral("not an object"));
        resolved = layout::LayoutCommand::fromJson(command);
    } catch (const std::exception &error) {
        // The value may be no object at all, so the kind is tested before the id is read. A
        // missing id shows as "null" in the message.
        const Json id = command.is_object() ? command.value("id", Json()) : Json();
        throw McpToolException(QStringLiteral("resolved command JSON is invalid (%1): %2")
                                   .arg(id.is_string() ? id.get<QString>() : QString::fromStdString(id.dump()),
                                        QString::fromUtf8(error.what())));
    }
    co_return co_await runQueued(record, *resolved, QStringLiteral("resolved command"), std::move(call));
}

// Queued with the device's address and no port; the time includes the wait
// behind other commands in the shared queue.
QCoro::Task<QString> AppLayoutMcpBridge::runQueued(DeviceItem record, layout::LayoutCommand command, QString lead,
                                                  McpCall call)
{
    const QString host = record.ipaddr.get();
    // Made before the run because the success and the failure text both begin with it, so the
    // caller can tell from either which command went where.
    const QString head = QStringLiteral("%1 \"%2\" (Protocol.%3) on %4")
                             .arg(lead, command.name, layout::protocolName(command.protocol), host);
    // The run is the device's layout's own: its reply capture lands in that
    // layout's variables, its HTTP sessions are that layout's. The document
    // is held while the command runs.
    const std::shared_ptr<layout::LayoutDocument> document = m_context.layoutDocuments().open(record.id.get());
    layout::CommandContext context = document->commandContext();
    // A caller that goes takes its command out of the queue unsent; one
    // already on its way to the device is waited for, so the call (and the
    // device it holds) ends only when the device is done with it.
    context.callerGone = std::move(call.clientGone);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QString reply;
    try {
        reply = co_await m_context.commandExecutor().queue(command, host, std::nullopt, std::move(context));
    } catch (const std::exception &error) {
        // Measured again here, so a failed run also reports how long it took, including a wait
        // that ended in a timeout.
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - started;
        throw McpToolException(QStringLiteral("%1 FAILED after %2ms: %3").arg(head).arg(elapsed).arg(errorText(error)));
    }
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - started;
    co_return QStringLiteral("%1 → %2ms\n%3").arg(head).arg(elapsed).arg(mcpCutCommandReply(reply));
}


// The host is the device's, but the queue length and the wait for a new login are those of the
// shared executor: commands for other devices count as well.
QCoro::Task<Json> AppLayoutMcpBridge::getExecutionState(QString deviceId)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::CommandExecutor &executor = m_context.commandExecutor();
    Json state = Json::object();
    state["deviceId"] = deviceId;
    state["host"] = record.ipaddr.get();
    state["queueLength"] = executor.queueLength();
    state["blockedWaitingReauth"] = executor.blockedWaitingReauth();
    co_return state;
}

std::optional<Json> AppLayoutMcpBridge::liveVariableValue(const QString &deviceId, const QString &variableId)
{
    // Only the device's own open layout: another device's variable of the
    // same name must not pass for this one's.
    bool ok = false;
    const qint64 id = deviceId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const std::shared_ptr<layout::LayoutDocument> document = m_context.layoutDocuments().findOpen(id);
    // The variable is looked up before its value is read, so an unknown one gives none. A known
    // variable whose value is null gives none too, and callers cannot tell the two apart.
    if (!document || !document->variables().getVariable(variableId))
        return std::nullopt;
    const Json value = document->variables().getVariableValue(variableId);
    if (value.is_null())
        return std::nullopt;
    return value;
}

// Lists the ids of the commands the app's library derives for this device, which are not the
// commands of its layout. The record is fetched after the catalog wait, so it is the current one.
QCoro::Task<QStringList> AppLayoutMcpBridge::deviceLibraryCommandIds(QString deviceId)
{
    co_await loadCatalog();
    const DeviceItem record = requireDevice(deviceId);
    layout::Device device{FamilyServices(m_context)};
    device.item = record;
    QStringList ids;
    for (const layout::LayoutCommand &command :
         layout::CommandLibrary::convertToLayoutCommands(layout::CommandLibrary::extractDeviceCommands(device)))
        ids << command.id;
    co_return ids;
}

// Sets a variable in the device's open layout and saves nothing itself. False means that the id is
// no number, the layout is not open or it has no such variable; a layout that is closed is not
// opened for this.
bool AppLayoutMcpBridge::setLiveVariableValue(const QString &deviceId, const QString &variableId, const Json &value)
{
    bool ok = false;
    const qint64 id = deviceId.toLongLong(&ok);
    if (!ok)
        return false;
    const std::shared_ptr<layout::LayoutDocument> document = m_context.layoutDocuments().findOpen(id);
    if (!document || !document->variables().getVariable(variableId))
        return false;
    document->variables().setVariableValue(variableId, value);
    return true;
}

// Lists the presets of one kind. A missing or blank kind lists the whole catalog; otherwise the
// trimmed word must equal the entry's kind exactly, including upper and lower case.
Json AppLayoutMcpBridge::listComponentPresets(const std::optional<QString> &kind)
{
    const QString wanted = kind ? kind->trimmed() : QString();
    Json rows = Json::array();
    for (const layout::ComponentPresetCatalogEntry &entry : layout::componentPresetCatalog())
        if (wanted.isEmpty() || entry.kind == wanted)
            rows.push_back(entry.toJson());
    return rows;
}

// Returns the preset as JSON for the caller to place; no layout is changed here.
Json AppLayoutMcpBridge::buildComponentPreset(const QString &presetId, double originX, double originY,
                                              const std::optional<QString> &sharedCommandId, std::optional<qint64> rows,
                                              std::optional<qint64> columns, const std::optional<QStringList> &options)
{
    // Checked ahead of the builder so that the refusal can carry the known ids, from which a
    // client can choose a valid one.
    if (!layout::componentPresetCatalogEntry(presetId)) {
        QStringList known;
        for (const layout::ComponentPresetCatalogEntry &entry : layout::componentPresetCatalog())
            known << entry.id;
        throw McpToolException(QStringLiteral("insert_component_preset: unknown preset_id \"%1\"").arg(presetId),
                               QStringLiteral("unknown_preset"), Json{{"knownIds", known}});
    }
    // The counter is on the heap because the generator may be copied: its copies then share one
    // count. Two ids drawn in the same microsecond T still differ, as c_T_0 and c_T_1.
    auto drawn = std::make_shared<qint64>(0);
    const layout::IdGenerator ids = [drawn] {
        const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        return QStringLiteral("c_%1_%2").arg(micros).arg((*drawn)++);
    };
    layout::ComponentPresetJsonArgs args;
    args.rows = rows;
    args.columns = columns;
    args.options = options;
    args.sharedCommandId = sharedCommandId;
    args.originX = originX;
    args.originY = originY;
    try {
        return layout::buildComponentPresetJson(ids, presetId, args);
    } catch (const std::invalid_argument &error) {
        const QString message = QString::fromUtf8(error.what());
        // The error code is picked by the word "matrix" in the builder's message, in lower case.
        // Rewording that message would change the code clients see from invalid_matrix_size to
        // unknown_preset.
        throw McpToolException(QStringLiteral("insert_component_preset: ") + message,
                               message.contains(QLatin1String("matrix")) ? QStringLiteral("invalid_matrix_size")
                                                                         : QStringLiteral("unknown_preset"));
    }
}

// Makes ids such as "cmd-0012ab34001f": the prefix, eight hex digits of time and four of a
// counter.
QString AppLayoutMcpBridge::newId(const QString &prefix)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Keeps the low 32 bits of the microseconds, which fit eight hex digits and start over after
    // about 71 minutes. The time part alone therefore does not make an id unique.
    const quint32 micros = quint32(std::chrono::duration_cast<std::chrono::microseconds>(now).count() & 0xffffffffLL);
    // The counter runs from 0 to 65534, so it fits four hex digits, and it keeps ids apart that
    // are made within the same microsecond.
    m_idCounter = (m_idCounter + 1) % 65535;
    return QStringLiteral("%1-%2%3")
        .arg(prefix)
        .arg(micros, 8, 16, QLatin1Char('0'))
        .arg(m_idCounter, 4, 16, QLatin1Char('0'));
}

// Tries to build the component and throws the result away: none means it could be built, a text
// says why not. The app's own exception is caught first because its message is already a QString;
// the second handler covers errors from the JSON library, among others.
std::optional<QString> AppLayoutMcpBridge::validateComponent(const Json &component)
{
    try {
        layout::createComponentFromJson(component);
    } catch (const KelzoException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace kelzo
