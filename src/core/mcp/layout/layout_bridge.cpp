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
#include "core/layout/portable/portable_layout.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/layout/storage/layout_storage.h"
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

QString mcpLayoutMode(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId)
{
    if (kvId && *kvId == layout::kLayoutKind)
        return QStringLiteral("ru-2");
    if (mainActivity && *mainActivity == QLatin1String("MainPageRU-2"))
        return QStringLiteral("ru-2");
    if (mainActivity && !mainActivity->isEmpty()) {
        const QString &activity = *mainActivity;
        if (activity.startsWith(QLatin1String("MainPageRemote")) || activity == QLatin1String("MainPageWebShortcut")
            || activity == QLatin1String("MainPageinDevelopment"))
            return QStringLiteral("other");
        return activity.startsWith(QLatin1String("MainPageKV")) ? QStringLiteral("premade") : QStringLiteral("other");
    }
    if (!kvId || !kvId->startsWith(QLatin1Char('-')))
        return QStringLiteral("premade");
    return QStringLiteral("other");
}

bool mcpIsKv2LayoutSurface(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId)
{
    return mcpLayoutMode(mainActivity, kvId) == QLatin1String("ru-2");
}

namespace {

std::optional<QString> textOf(const Json &row, const char *key)
{
    if (!row.is_object() || !row.contains(key) || row[key].is_null())
        return std::nullopt;
    const Json &value = row[key];
    if (value.is_string())
        return value.get<QString>();
    return QString::fromStdString(value.dump());
}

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

Json portsSummary(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    Json parsed;
    try {
        parsed = parseJson(text.toUtf8());
    } catch (const KelzoException &) {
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
    return nullptr;
}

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
    for (const ProductItem &product : catalog.allProducts)
        if (!kvId.isEmpty() && (product.kvId == kvId || product.kvIdAlt == kvId))
            return product;
    return catalog.byModelId(record.modelid.get());
}

Json productRow(const ProductItem &product)
{
    return Json{{"modelId", product.id},           {"modelName", product.modelName},
                {"kvId", product.kvId},            {"kvIdAlt", product.kvIdAlt},
                {"displayName", product.displayName}, {"category", product.category},
                {"haspass", product.haspass},      {"mainActivity", product.mainActivity}};
}

} // namespace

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

Json AppLayoutMcpBridge::deviceRowForMcp(const DeviceItem &record, bool detailed) const
{
    Json row = Json::object();
    row["id"] = QString::number(record.id.get());
    row["name"] = record.displayName.get();
    row["displayName"] = record.displayName.get();
    row["tag"] = record.tag.get();
    row["host"] = record.ipaddr.get();
    row["modelid"] = record.modelid.get();
    row["kvId"] = record.kvId.get();
    row["kvIdAlt"] = record.kvIdAlt.get();
    row["layoutName"] = layoutName(record.layoutData.get());
    row["hasLayout"] = !record.layoutData.get().isEmpty();
    row["listorder"] = record.listorder.get();
    if (detailed)
        row["ports"] = portsSummary(record.portnamelist.get());
    putLayoutSurface(row, m_context.catalog(), record);
    return row;
}

QCoro::Task<> AppLayoutMcpBridge::loadCatalog()
{
    if (m_context.catalog().allProducts.isEmpty())
        co_await m_context.catalog().getAllProduct();
}

QCoro::Task<Json> AppLayoutMcpBridge::listDevices()
{
    co_await loadCatalog();
    Json rows = Json::array();
    for (const DeviceItem &record : m_context.devices().allDevices)
        rows.push_back(deviceRowForMcp(record));
    co_return rows;
}

QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::getDevice(QString deviceId)
{
    const qint64 id = parseDeviceId(deviceId);
    co_await loadCatalog();
    for (const DeviceItem &record : m_context.devices().allDevices)
        if (record.id.get() == id)
            co_return deviceRowForMcp(record, true);
    co_return std::nullopt;
}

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
        rows.push_back(mcpAttachLayoutSurface(row));
    }
    co_return rows;
}

QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::addDevice(NewDevice device)
{
    co_await loadCatalog();
    const ProductData &catalog = m_context.catalog();
    std::optional<ProductItem> product;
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

    qint64 highest = -1;
    for (const DeviceItem &record : m_context.devices().allDevices)
        highest = std::max<qint64>(highest, record.listorder.get());
    const QString tag = device.tag.value_or(device.name);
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
    if (!co_await m_context.devices().insertDevice(item))
        throw McpToolException(QStringLiteral("Failed to insert device \"%1\" (%2)").arg(device.name, device.address));
    const QString newId = QString::number(item.id.get());
    if (std::optional<Json> row = co_await getDevice(newId))
        co_return row;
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
    if (!co_await m_context.devices().updateDeviceFromMap(record.id.get(), map))
        co_return std::nullopt;
    co_return co_await getDevice(deviceId);
}

QCoro::Task<bool> AppLayoutMcpBridge::deleteDevice(QString deviceId)
{
    const DeviceItem record = requireDevice(deviceId);
    co_return co_await m_context.devices().deleteDevice(record.id.get());
}

namespace {

// Which device of an operation no reader accepts, and what force:true would do.
enum class UnreadableSide { target, source, destination };

McpToolException unreadableRefusal(const QString &deviceId, const layout::LayoutReadReport &report,
                                   UnreadableSide side = UnreadableSide::target)
{
    Json issues = Json::array();
    for (const layout::LayoutIssue &issue : report.issues)
        issues.push_back(issue.message);
    QString who = QStringLiteral("device ") + deviceId;
    QString force = QStringLiteral("Nothing was written. Pass force:true to replace the stored layout (what it holds is lost).");
    QString hint = QStringLiteral("repair the stored layout in the app's recovery wizard, or force:true to replace it");
    if (side == UnreadableSide::source) {
        who = QStringLiteral("source device ") + deviceId;
        force = QStringLiteral("Nothing was copied. Pass force:true to copy its empty stand-in instead.");
        hint = QStringLiteral("repair the source's stored layout in the app's recovery wizard first");
    } else if (side == UnreadableSide::destination) {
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

} // namespace

QCoro::Task<QString> AppLayoutMcpBridge::getLayoutJson(QString deviceId, bool replaceUnreadable)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layoutDocuments().readStored(record.id.get());
    if (outcome.unreadable && !replaceUnreadable)
        throw unreadableRefusal(deviceId, layout::LayoutReadReport::of(outcome));
    const Json json = outcome.model ? outcome.model->toJson() : layout::LayoutModel().toJson();
    co_return toJsonText(json);
}

bool AppLayoutMcpBridge::isLayoutOpen(const QString &deviceId)
{
    bool ok = false;
    const qint64 id = deviceId.toLongLong(&ok);
    return ok && m_context.layoutDocuments().findOpen(id) != nullptr;
}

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
    // recovered it, and the caller hears what was lost.
    layout::LayoutIssues issues;
    std::optional<Json> recovered;
    const Json stripped = layout::stripImageAssets(parsed);
    try {
        layout::LayoutSerializer::deserialize(stripped);
    } catch (const KelzoException &) {
        try {
            recovered = layout::deserializeStrictThenLenient(stripped, &issues).toJson();
        } catch (const KelzoException &error) {
            throw McpToolException(QStringLiteral("Layout did not pass the app deserializer: ") + error.message());
        }
    }

    const layout::LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
    const layout::LayoutImageUnpackResult unpacked =
        layout::unpackLayoutImageAssets(stores, parsed, layout::MediaProvenance::mcpImport);

    QString text;
    // What the stored text reads as, for an open layout to take over.
    std::shared_ptr<layout::LayoutModel> model;
    if (recovered) {
        text = toJsonText(*recovered);
    } else {
        try {
            model = std::make_shared<layout::LayoutModel>(layout::LayoutSerializer::deserialize(unpacked.layout));
            text = toJsonText(unpacked.layout);
        } catch (const KelzoException &) {
            try {
                text = toJsonText(layout::deserializeStrictThenLenient(unpacked.layout, &issues).toJson());
            } catch (const KelzoException &error) {
                throw McpToolException(QStringLiteral("Layout did not pass the app deserializer: ") + error.message());
            }
        }
    }

    std::optional<layout::LayoutOutsideEdit> outsideEdit;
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
        throw unreadableRefusal(deviceId, layout::LayoutReadReport::of(m_context.layoutDocuments().readStored(record.id.get())));
    }
    if (!saved)
        throw McpToolException(QStringLiteral("Failed to persist layout for device ") + deviceId);

    QStringList parts;
    if (unpacked.importedCount > 0)
        parts << QStringLiteral("imported %1 local image asset(s)").arg(unpacked.importedCount);
    if (!unpacked.rejected.isEmpty())
        parts << QStringLiteral("rejected %1 image asset(s)").arg(unpacked.rejected.size());
    parts << unpacked.warnings;
    if (!issues.isEmpty()) {
        QStringList messages;
        for (const layout::LayoutIssue &issue : issues)
            messages << issue.message;
        parts << QStringLiteral("Recovered via lenient path with %1 issue(s): %2").arg(issues.size()).arg(messages.join(" | "));
    }
    if (parts.isEmpty())
        co_return QString();
    const QString warning = parts.join(QStringLiteral("; "));
    qInfo().noquote() << QStringLiteral("MCP layout save (%1): %2").arg(deviceId, warning);
    co_return warning;
}

std::unique_ptr<layout::LayoutEditSession> AppLayoutMcpBridge::beginLayoutEdit(QString deviceId, bool replaceUnreadable)
{
    const DeviceItem record = requireDevice(deviceId);
    auto session = std::make_unique<layout::LayoutEditSession>(m_context.layoutDocuments(), record.id.get());
    if (session->isUnreadable() && !replaceUnreadable)
        throw unreadableRefusal(deviceId, session->readReport());
    return session;
}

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
        throw unreadableRefusal(deviceId, layout::LayoutReadReport::of(m_context.layoutDocuments().readStored(session.deviceId())));
    }
    if (!saved)
        throw McpToolException(QStringLiteral("Failed to persist layout for device ") + deviceId);
}

QString mcpCutCommandReply(const QString &reply)
{
    constexpr int kLimit = 500;
    if (reply.size() <= kLimit)
        return reply;
    return reply.left(kLimit) + QStringLiteral("… (%1 chars total)").arg(reply.size());
}

QCoro::Task<QString> AppLayoutMcpBridge::executeCommand(QString deviceId, QString commandId)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layoutDocuments().readStored(record.id.get());
    if (outcome.unreadable)
        throw unreadableRefusal(deviceId, layout::LayoutReadReport::of(outcome));
    if (!outcome.hadStoredLayout || !outcome.model)
        throw McpToolException(QStringLiteral("Device %1 has no stored layout").arg(deviceId));
    std::optional<layout::LayoutCommand> command;
    for (const layout::LayoutCommand &candidate : outcome.model->commands)
        if (candidate.id == commandId) {
            command = candidate;
            break;
        }
    if (!command)
        throw McpToolException(QStringLiteral("Device %1 layout has no command \"%2\"").arg(deviceId, commandId));
    co_return co_await runQueued(record, *command, QStringLiteral("command"));
}

QCoro::Task<QString> AppLayoutMcpBridge::executeCommandJson(QString deviceId, Json command)
{
    const DeviceItem record = requireDevice(deviceId);
    std::optional<layout::LayoutCommand> resolved;
    try {
        if (!command.is_object())
            throw KelzoException(QStringLiteral("not an object"));
        resolved = layout::LayoutCommand::fromJson(command);
    } catch (const std::exception &error) {
        const Json id = command.is_object() ? command.value("id", Json()) : Json();
        throw McpToolException(QStringLiteral("resolved command JSON is invalid (%1): %2")
                                   .arg(id.is_string() ? id.get<QString>() : QString::fromStdString(id.dump()),
                                        QString::fromUtf8(error.what())));
    }
    co_return co_await runQueued(record, *resolved, QStringLiteral("resolved command"));
}

// Queued with the device's address and no port; the time includes the wait
// behind other commands in the shared queue.
QCoro::Task<QString> AppLayoutMcpBridge::runQueued(DeviceItem record, layout::LayoutCommand command, QString lead)
{
    const QString host = record.ipaddr.get();
    const QString head = QStringLiteral("%1 \"%2\" (Protocol.%3) on %4")
                             .arg(lead, command.name, layout::protocolName(command.protocol), host);
    // The run is the device's layout's own: its reply capture lands in that
    // layout's variables, its HTTP sessions are that layout's. The document
    // is held while the command runs.
    const std::shared_ptr<layout::LayoutDocument> document = m_context.layoutDocuments().open(record.id.get());
    layout::CommandContext context = document->commandContext();
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QString reply;
    try {
        reply = co_await m_context.commandExecutor().queue(command, host, std::nullopt, std::move(context));
    } catch (const std::exception &error) {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - started;
        throw McpToolException(QStringLiteral("%1 FAILED after %2ms: %3").arg(head).arg(elapsed).arg(QString::fromUtf8(error.what())));
    }
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - started;
    co_return QStringLiteral("%1 → %2ms\n%3").arg(head).arg(elapsed).arg(mcpCutCommandReply(reply));
}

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
    if (!document || !document->variables().getVariable(variableId))
        return std::nullopt;
    const Json value = document->variables().getVariableValue(variableId);
    if (value.is_null())
        return std::nullopt;
    return value;
}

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

Json AppLayoutMcpBridge::listComponentPresets(const std::optional<QString> &kind)
{
    const QString wanted = kind ? kind->trimmed() : QString();
    Json rows = Json::array();
    for (const layout::ComponentPresetCatalogEntry &entry : layout::componentPresetCatalog())
        if (wanted.isEmpty() || entry.kind == wanted)
            rows.push_back(entry.toJson());
    return rows;
}

Json AppLayoutMcpBridge::buildComponentPreset(const QString &presetId, double originX, double originY,
                                              const std::optional<QString> &sharedCommandId, std::optional<qint64> rows,
                                              std::optional<qint64> columns, const std::optional<QStringList> &options)
{
    if (!layout::componentPresetCatalogEntry(presetId)) {
        QStringList known;
        for (const layout::ComponentPresetCatalogEntry &entry : layout::componentPresetCatalog())
            known << entry.id;
        throw McpToolException(QStringLiteral("insert_component_preset: unknown preset_id \"%1\"").arg(presetId),
                               QStringLiteral("unknown_preset"), Json{{"knownIds", known}});
    }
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
        throw McpToolException(QStringLiteral("insert_component_preset: ") + message,
                               message.contains(QLatin1String("matrix")) ? QStringLiteral("invalid_matrix_size")
                                                                         : QStringLiteral("unknown_preset"));
    }
}

QString AppLayoutMcpBridge::newId(const QString &prefix)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const quint32 micros = quint32(std::chrono::duration_cast<std::chrono::microseconds>(now).count() & 0xffffffffLL);
    m_idCounter = (m_idCounter + 1) % 65535;
    return QStringLiteral("%1-%2%3")
        .arg(prefix)
        .arg(micros, 8, 16, QLatin1Char('0'))
        .arg(m_idCounter, 4, 16, QLatin1Char('0'));
}

// --- layout media: summary, in-app transfer, portable file, peer push ---

std::optional<QString> mcpPortableIdentityDataHwOnly(const QString &data)
{
    if (data.trimmed().isEmpty())
        return std::nullopt;
    try {
        const Json parsed = parseJson(data.toUtf8());
        if (!parsed.is_object())
            return std::nullopt;
        const Json hwId = parsed.value("tvHwId", Json());
        if (!hwId.is_string() || hwId.get<QString>().isEmpty() || DeviceIdentity::hwIdRank(hwId.get<QString>()) <= 0)
            return std::nullopt;
        return toJsonText(Json{{"tvHwId", hwId}});
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void mcpRefuseIncompleteOrHugePortable(const McpPackFacts &facts, bool allowLarge, bool allowPartial, const QString &toolName,
                                       const std::optional<QString> &largeHint)
{
    if (!allowPartial && !facts.missingSha256.isEmpty())
        throw McpToolException(
            QStringLiteral("%1: %2 local image(s) missing from the Media library (would copy broken kv2local refs). Restore "
                           "bytes or pass allow_partial_media:true.")
                .arg(toolName)
                .arg(facts.missingSha256.size()),
            QStringLiteral("partial_media"), Json{{"missingSha256", facts.missingSha256}, {"assetCount", facts.assetCount}});
    if (!allowLarge && facts.exceedsSoftWarn)
        throw McpToolException(
            QStringLiteral("%1: portable imageAssets too large (~%2 bytes). %3")
                .arg(toolName)
                .arg(facts.encodedBytesEstimate)
                .arg(largeHint.value_or(QStringLiteral("Pass allow_large_media:true or use file export."))),
            QStringLiteral("portable_too_large"),
            Json{{"encodedBytesEstimate", facts.encodedBytesEstimate},
                 {"assetCount", facts.assetCount},
                 {"softWarnBytes", layout::kImageBundleSoftLimitBytes}});
}

namespace {

void putPackFacts(Json &out, const McpPackFacts &facts)
{
    out["assetCount"] = facts.assetCount;
    out["encodedBytesEstimate"] = facts.encodedBytesEstimate;
    out["missingSha256"] = facts.missingSha256;
    out["exceedsSoftWarn"] = facts.exceedsSoftWarn;
}

} // namespace

std::pair<Json, McpPackFacts> AppLayoutMcpBridge::packLayout(const DeviceItem &record, bool unreadableAllowed) const
{
    const layout::LayoutLoadOutcome outcome = m_context.layouts().loadLayoutWithOutcome(record);
    // The stand-in of a layout no reader accepts is an empty layout: packed,
    // it would travel as if it were the device's layout.
    if (outcome.unreadable && !unreadableAllowed)
        throw unreadableRefusal(QString::number(record.id.get()), layout::LayoutReadReport::of(outcome),
                                UnreadableSide::source);
    const layout::LayoutModel empty;
    const layout::LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
    const layout::LayoutImagePackResult packed =
        layout::packLayoutWithImageAssets(stores, outcome.model ? *outcome.model : empty);
    return {packed.layout, McpPackFacts{packed.assetCount, packed.encodedBytesEstimate, packed.missingSha256, packed.exceedsSoftWarn}};
}

QCoro::Task<Json> AppLayoutMcpBridge::summarizeLocalMedia(QString deviceId, std::optional<QString> pageId)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layouts().loadLayoutWithOutcome(record);
    layout::LayoutModel scoped;
    const layout::LayoutModel *model = outcome.model.get();
    if (pageId && !pageId->isEmpty()) {
        layout::PagePtr page = model ? model->getPageById(*pageId) : nullptr;
        if (!page)
            throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(*pageId, deviceId));
        scoped.pages = {page};
        model = &scoped;
    }
    Json rows = Json::array();
    if (!model)
        co_return rows;
    QStringList seen;
    for (const QString &found : layout::localImageRefsFromLayout(*model)) {
        const QString ref = found.trimmed();
        const std::optional<QString> hash = layout::localLayoutImageSha256(ref);
        if (!hash || hash->isEmpty() || seen.contains(*hash))
            continue;
        seen.append(*hash);
        Json row{{"localRef", ref}, {"contentSha256", *hash}, {"present", m_context.layoutImages().getCachedFilePath(ref).has_value()}};
        if (const std::optional<layout::MediaCatalogEntry> entry = m_context.mediaCatalog().getBySha256(*hash)) {
            row["title"] = entry->title;
            row["byteSize"] = entry->byteSize;
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return a["contentSha256"].get<std::string>() < b["contentSha256"].get<std::string>();
    });
    co_return rows;
}

QCoro::Task<Json> AppLayoutMcpBridge::transferLayoutMedia(QString sourceDeviceId, QString destDeviceId, MediaAllowance allow)
{
    const DeviceItem source = requireDevice(sourceDeviceId);
    const DeviceItem dest = requireDevice(destDeviceId);
    const std::pair<Json, McpPackFacts> packed = packLayout(source, allow.unreadable);
    if (!allow.unreadable) {
        const layout::LayoutLoadOutcome stored = m_context.layoutDocuments().readStored(dest.id.get());
        if (stored.unreadable)
            throw unreadableRefusal(destDeviceId, layout::LayoutReadReport::of(stored), UnreadableSide::destination);
    }
    const McpPackFacts &facts = packed.second;
    mcpRefuseIncompleteOrHugePortable(facts, allow.large, allow.partial, QStringLiteral("kv2_transfer_layout_media"));
    Json applied;
    try {
        applied = co_await layout::applyPortableLayoutToDevice(m_context, destDeviceId, packed.first);
    } catch (const McpToolException &) {
        throw;
    } catch (const KelzoException &error) {
        throw McpToolException(error.message());
    }
    Json out{{"source_device_id", sourceDeviceId}, {"dest_device_id", destDeviceId}};
    putPackFacts(out, facts);
    for (const auto &[key, value] : applied.items())
        out[key] = value;
    co_return out;
}

QString AppLayoutMcpBridge::exportFolder() const
{
    // Private to this user: the file carries the layout and its images.
    const QString folder = m_context.paths().support() + QStringLiteral("/mcp-exports");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QCoro::Task<Json> AppLayoutMcpBridge::exportLayoutPortableFile(QString deviceId, bool unreadableAllowed)
{
    const DeviceItem record = requireDevice(deviceId);
    const std::pair<Json, McpPackFacts> packed = packLayout(record, unreadableAllowed);
    const McpPackFacts &facts = packed.second;
    const QByteArray text = QByteArray::fromStdString(packed.first.dump(2));
    // Created exclusively, readable by this user only, with a name nobody
    // can guess ahead.
    QTemporaryFile file(exportFolder() + QStringLiteral("/kv2_layout_%1_%2_XXXXXX_portable.json")
                                             .arg(record.id.get())
                                             .arg(QDateTime::currentMSecsSinceEpoch()));
    file.setAutoRemove(false);
    if (!file.open())
        throw McpToolException(QStringLiteral("Cannot create the portable layout file in %1: %2").arg(exportFolder(), file.errorString()));
    const QString path = file.fileName();
    if (file.write(text) != text.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        throw McpToolException(QStringLiteral("Cannot write the portable layout file %1: %2").arg(path, reason));
    }
    file.close();
    m_exportedFiles.append(path);
    Json out{{"device_id", deviceId}, {"path", path}, {"byteSize", text.size()}};
    putPackFacts(out, facts);
    out["cleanup_hint"] = "Delete this file after use.";
    co_return out;
}

AppLayoutMcpBridge::~AppLayoutMcpBridge()
{
    for (const QString &path : std::as_const(m_exportedFiles))
        QFile::remove(path);
}

namespace {

// The peer's reply unless it says "success".
std::optional<McpToolException> peerRefusal(const Json &reply)
{
    const Json status = reply.is_object() ? reply.value("status", Json()) : Json();
    if (status == Json("success"))
        return std::nullopt;
    const Json message = reply.is_object() ? reply.value("message", Json()) : Json();
    const QString statusText = status.is_string() ? status.get<QString>() : QString::fromStdString(status.dump());
    return McpToolException(QStringLiteral("Peer portable-layout failed: ")
                                + (message.is_string() ? message.get<QString>() : QStringLiteral("peer status was ") + statusText),
                            QStringLiteral("peer_push_failed"), Json{{"peer", reply}});
}

} // namespace

Json AppLayoutMcpBridge::packForPeer(const QString &sourceDeviceId, bool allowPartial, bool unreadableAllowed) const
{
    const DeviceItem source = requireDevice(sourceDeviceId);
    const std::pair<Json, McpPackFacts> packed = packLayout(source, unreadableAllowed);
    mcpRefuseIncompleteOrHugePortable(packed.second, false, allowPartial, QStringLiteral("kv2_push_layout_media_to_peer"),
                                      QStringLiteral("Use kv2_export_layout_portable_file or kv2_transfer_layout_media "
                                                     "(same controller) instead."));
    Json identity{{"ipaddr", source.ipaddr.get()},
                  {"tag", source.tag.get()},
                  {"modelid", source.modelid.get()},
                  {"kvId", source.kvId.get()},
                  {"kvid", source.kvId.get()}};
    if (const std::optional<QString> data = mcpPortableIdentityDataHwOnly(source.data.get()))
        identity["data"] = *data;
    Json facts = Json::object();
    putPackFacts(facts, packed.second);
    return Json{{"device", identity}, {"layout", packed.first}, {"facts", facts}};
}

QCoro::Task<Json> AppLayoutMcpBridge::pushLayoutMediaToPeer(QString sourceDeviceId, PeerPush peer)
{
    const QString token = peer.token.trimmed();
    if (token.isEmpty())
        throw McpToolException(QStringLiteral("token is required (from peer sync_receive_start / status / UI)"),
                               QStringLiteral("token_required"));

    const bool allowPartial = peer.allowPartial;
    const bool unreadableAllowed = peer.unreadableAllowed;
    std::function<QCoro::Task<Json>()> pack = [this, sourceDeviceId, allowPartial,
                                               unreadableAllowed]() -> QCoro::Task<Json> {
        co_return packForPeer(sourceDeviceId, allowPartial, unreadableAllowed);
    };
    // Held while reading and packing only, never across the network.
    QStringList lockIds;
    lockIds.append(sourceDeviceId);
    Json packed = co_await m_context.mcpDeviceLock().run<Json>(lockIds, pack);

    Json body{{"device", packed["device"]}};
    if (peer.peerDeviceId && !peer.peerDeviceId->isEmpty())
        body["peer_device_id"] = *peer.peerDeviceId;
    body["layout"] = packed["layout"];
    Json reply;
    try {
        reply = co_await sync::postPortableLayoutToPeer(m_context.http(), std::move(body), peer.host, peer.port, token);
    } catch (const std::exception &error) {
        throw McpToolException(QStringLiteral("Peer portable-layout failed: ") + QString::fromUtf8(error.what()),
                               QStringLiteral("peer_push_failed"));
    }
    if (const std::optional<McpToolException> refused = peerRefusal(reply))
        throw *refused;
    Json out{{"host", peer.host}, {"port", peer.port}, {"source_device_id", sourceDeviceId}};
    if (peer.peerDeviceId && !peer.peerDeviceId->isEmpty())
        out["peer_device_id"] = *peer.peerDeviceId;
    for (const auto &[key, value] : packed["facts"].items())
        out[key] = value;
    out["peer"] = reply;
    co_return out;
}

} // namespace kelzo

namespace kelzo {

// --- layout kits ---

namespace {

Json kitIndexRow(const layout::LayoutKitIndexEntry &entry)
{
    Json row = Json::object();
    row["id"] = entry.id;
    row["title"] = entry.title;
    if (entry.description)
        row["description"] = *entry.description;
    row["tags"] = entry.tags;
    row["asset"] = entry.asset;
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"vendor", &entry.vendor}, {"deviceFamily", &entry.deviceFamily}, {"category", &entry.category}, {"source", &entry.source}};
    for (const auto &[key, value] : texts)
        if (*value)
            row[key] = **value;
    const std::pair<const char *, const std::optional<qint64> *> counts[] = {
        {"commandCount", &entry.commandCount},
        {"sliceCount", &entry.sliceCount},
        {"minimalCommandCount", &entry.minimalCommandCount},
        {"fullCommandCount", &entry.fullCommandCount}};
    for (const auto &[key, value] : counts)
        if (*value)
            row[key] = **value;
    return row;
}

Json kitModeConfigJson(const layout::LayoutKitModeConfig &config)
{
    Json out = Json::object();
    out["enabled"] = config.enabled;
    if (config.sliceIds)
        out["sliceIds"] = *config.sliceIds;
    out["allowSliceSelection"] = config.allowSliceSelection;
    out["allowGridOverrides"] = config.allowGridOverrides;
    out["allowCellTypeOverrides"] = config.allowCellTypeOverrides;
    return out;
}

QStringList kitEnabledModes(const layout::LayoutKitSupportedImports &imports)
{
    QStringList out;
    for (const layout::LayoutKitImportMode mode : layout::layoutKitImportModes())
        if (imports.config(mode).enabled)
            out << layout::layoutKitImportModeName(mode);
    return out;
}

Json kitFullMap(const layout::LayoutKitIndexEntry &entry, const layout::LayoutKitDefinition &definition)
{
    Json map = kitIndexRow(entry);
    map["folderName"] = definition.folderName;
    const layout::LayoutKitSupportedImports &imports = definition.supportedImports;
    map["supportedImports"] = Json{{"default", layout::layoutKitImportModeName(imports.defaultMode)},
                                   {"modes", kitEnabledModes(imports)},
                                   {"modeConfigs", Json{{"minimal", kitModeConfigJson(imports.minimal)},
                                                        {"full", kitModeConfigJson(imports.full)},
                                                        {"custom", kitModeConfigJson(imports.custom)}}}};
    Json slices = Json::array();
    for (const layout::LayoutKitSlice &slice : definition.slices) {
        Json ids = Json::array();
        for (const std::optional<QString> &id : slice.commandIds)
            ids.push_back(id ? Json(*id) : Json(nullptr));
        Json row{{"id", slice.id}, {"commandIds", ids}};
        if (slice.origin)
            row["origin"] = Json{{"x", slice.origin->x}, {"y", slice.origin->y}};
        slices.push_back(std::move(row));
    }
    map["slices"] = std::move(slices);
    Json packs = Json::array();
    for (const layout::LayoutKitPack &pack : definition.packs) {
        Json row{{"id", pack.id}, {"title", pack.title}};
        if (pack.description)
            row["description"] = *pack.description;
        row["commandIds"] = pack.commandIds;
        packs.push_back(std::move(row));
    }
    map["packs"] = std::move(packs);
    map["commandCount"] = qint64(definition.commands.size());
    return map;
}

// The kit errors in the agent's words, under the tool's name; the caller
// rethrows anything else unchanged.
[[noreturn]] void throwKitError(const std::exception_ptr &failure, const char *tool, const QString &kitId)
{
    const QString prefix = QLatin1String(tool) + QStringLiteral(": ");
    try {
        std::rethrow_exception(failure);
    } catch (const McpToolException &) {
        throw;
    } catch (const layout::LayoutKitValidationException &error) {
        throw McpToolException(prefix + error.message(), QStringLiteral("kit_validation"), Json{{"kit_id", kitId}});
    } catch (const layout::LayoutFormatError &error) {
        throw McpToolException(prefix + QStringLiteral("invalid kit asset (%1): %2").arg(kitId, error.message()),
                               QStringLiteral("kit_load_error"), Json{{"kit_id", kitId}});
    } catch (const layout::LayoutKitFileError &error) {
        throw McpToolException(prefix + QStringLiteral("failed to load kit \"%1\": %2").arg(kitId, error.message()),
                               QStringLiteral("kit_load_error"), Json{{"kit_id", kitId}});
    }
}

std::optional<layout::LayoutKitIndexEntry> kitEntryById(const QList<layout::LayoutKitIndexEntry> &index, const QString &kitId)
{
    for (const layout::LayoutKitIndexEntry &entry : index)
        if (entry.id == kitId)
            return entry;
    return std::nullopt;
}

QString kitFilter(const std::optional<QString> &value)
{
    return value ? value->trimmed().toLower() : QString();
}

} // namespace

AppLayoutMcpBridge::AppLayoutMcpBridge(ServiceProvider &context) : m_context(context), m_kits(context.paths()) {}

QCoro::Task<QList<layout::LayoutKitIndexEntry>> AppLayoutMcpBridge::loadKitIndex()
{
    try {
        layout::LayoutKitCatalogIndexResult index = co_await m_kits.loadIndex();
        co_return index.entries;
    } catch (const layout::LayoutFormatError &error) {
        throw McpToolException(QStringLiteral("layout kit catalog unreadable: ") + error.message(),
                               QStringLiteral("kit_catalog_error"));
    } catch (const layout::LayoutKitFileError &error) {
        throw McpToolException(QStringLiteral("layout kit catalog unreadable: ") + error.message(),
                               QStringLiteral("kit_catalog_error"));
    }
}

QCoro::Task<Json> AppLayoutMcpBridge::listLayoutKits(std::optional<QString> query, std::optional<QString> tag,
                                                     std::optional<QString> category)
{
    const QString wantedQuery = kitFilter(query);
    const QString wantedTag = kitFilter(tag);
    const QString wantedCategory = kitFilter(category);
    const QList<layout::LayoutKitIndexEntry> index = co_await loadKitIndex();
    Json rows = Json::array();
    for (const layout::LayoutKitIndexEntry &entry : index) {
        if (!wantedCategory.isEmpty() && entry.category.value_or(QString()).toLower() != wantedCategory)
            continue;
        if (!wantedTag.isEmpty()
            && std::none_of(entry.tags.begin(), entry.tags.end(), [&](const QString &t) { return t.toLower() == wantedTag; }))
            continue;
        if (!wantedQuery.isEmpty()) {
            QStringList parts{entry.id,
                              entry.title,
                              entry.description.value_or(QString()),
                              entry.vendor.value_or(QString()),
                              entry.deviceFamily.value_or(QString()),
                              entry.category.value_or(QString())};
            parts << entry.tags;
            if (!parts.join(QLatin1Char(' ')).toLower().contains(wantedQuery))
                continue;
        }
        rows.push_back(kitIndexRow(entry));
    }
    co_return rows;
}

QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::getLayoutKit(QString kitId, std::optional<QString> query, QString view)
{
    const QList<layout::LayoutKitIndexEntry> index = co_await loadKitIndex();
    const std::optional<layout::LayoutKitIndexEntry> entry = kitEntryById(index, kitId);
    if (!entry)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const layout::LayoutKitDefinition definition = co_await m_kits.loadKit(entry->asset);
        if (view == QLatin1String("api"))
            co_return layoutKitApiSurface(definition, query);
        co_return kitFullMap(*entry, definition);
    } catch (...) {
        failure = std::current_exception();
    }
    throwKitError(failure, "get_layout_kit", kitId);
}

QCoro::Task<Json> AppLayoutMcpBridge::importLayoutKit(KitImportRequest request)
{
    using layout::LayoutKitImportDestination;
    using layout::LayoutKitImportMode;
    const DeviceItem record = requireDevice(request.deviceId);
    const QList<layout::LayoutKitIndexEntry> index = co_await loadKitIndex();
    const std::optional<layout::LayoutKitIndexEntry> found = kitEntryById(index, request.kitId);
    if (!found)
        throw McpToolException(QStringLiteral("Unknown layout kit \"%1\"").arg(request.kitId));
    const layout::LayoutKitIndexEntry entry = *found;
    const LayoutKitImportMode mode = request.mode == QLatin1String("full")     ? LayoutKitImportMode::full
                                     : request.mode == QLatin1String("custom") ? LayoutKitImportMode::custom
                                                                              : LayoutKitImportMode::minimal;
    const LayoutKitImportDestination destination = request.destination == QLatin1String("libraryOnly")
                                                       ? LayoutKitImportDestination::libraryOnly
                                                   : request.destination == QLatin1String("canvasOnly")
                                                       ? LayoutKitImportDestination::canvasOnly
                                                       : LayoutKitImportDestination::canvasAndLibrary;
    std::exception_ptr failure;
    try {
        layout::LayoutKitDefinition definition = co_await m_kits.loadKit(entry.asset);
        if (!definition.supportedImports.config(mode).enabled)
            throw McpToolException(QStringLiteral("import_layout_kit: mode \"%1\" is not enabled for kit \"%2\"")
                                       .arg(request.mode, request.kitId),
                                   QStringLiteral("mode_not_enabled"),
                                   Json{{"kit_id", request.kitId},
                                        {"mode", request.mode},
                                        {"enabledModes", kitEnabledModes(definition.supportedImports)}});
        if (request.sliceIds) {
            if (mode != LayoutKitImportMode::custom)
                throw McpToolException(
                    QStringLiteral("import_layout_kit: slice_ids requires mode:custom (got mode:\"%1\")").arg(request.mode),
                    QStringLiteral("invalid_slice_ids"));
            if (request.sliceIds->isEmpty())
                throw McpToolException(QStringLiteral("import_layout_kit: custom mode slice_ids must be non-empty when set "
                                                      "(omit slice_ids to use the kit custom defaults)"),
                                       QStringLiteral("missing_slice_ids"));
            QStringList known;
            for (const layout::LayoutKitSlice &slice : definition.slices)
                known << slice.id;
            QStringList missing;
            for (const QString &id : *request.sliceIds)
                if (!known.contains(id))
                    missing << id;
            if (!missing.isEmpty()) {
                std::sort(known.begin(), known.end());
                throw McpToolException(QStringLiteral("import_layout_kit: unknown slice_ids: ") + missing.join(QStringLiteral(", ")),
                                       QStringLiteral("unknown_slice_ids"), Json{{"missingIds", missing}, {"knownIds", known}});
            }
        }
        const QString placeMode = request.placeMode.trimmed().toLower();
        if (placeMode != QLatin1String("add") && placeMode != QLatin1String("replace"))
            throw McpToolException(
                QStringLiteral("import_layout_kit: place_mode must be add|replace (got \"%1\")").arg(request.placeMode),
                QStringLiteral("invalid_place_mode"));
        const layout::LayoutKitPreflightOutcome preflight = layout::LayoutKitImporter::preflight(definition);
        definition = preflight.definition;

        Json base;
        if (request.baseLayout) {
            base = *request.baseLayout;
        } else {
            const QString stored = co_await getLayoutJson(request.deviceId);
            base = parseJson(stored.toUtf8());
        }
        layout::LayoutModel model = layout::LayoutModel::fromJson(base);
        const qint64 loadedEpoch = model.lastModifiedEpochMs;
        if (destination != LayoutKitImportDestination::libraryOnly && !model.getPageById(request.pageId))
            throw McpToolException(
                QStringLiteral("import_layout_kit: unknown page \"%1\" on device %2").arg(request.pageId, request.deviceId));
        if (!request.dryRun && request.expectedVersion && *request.expectedVersion != loadedEpoch)
            throw layoutConflictRefusal(request.expectedVersion, loadedEpoch);

        const QString address = record.ipaddr.get();
        const qsizetype commandsBefore = model.commands.size();
        layout::LayoutKitImportOutcome outcome;
        if (destination == LayoutKitImportDestination::canvasAndLibrary) {
            layout::LayoutKitSeedRequest seed;
            seed.asset = entry.asset;
            seed.deviceAddress = address;
            seed.definition = definition;
            seed.kitVersion = entry.kitVersion;
            seed.mode = mode;
            seed.pageId = request.pageId;
            seed.options.customSliceIds = request.sliceIds;
            // Answered at once: nobody is asked while an agent imports.
            if (placeMode == QLatin1String("replace"))
                seed.options.resolveExistingKitControls = [](qint64) -> QCoro::Task<layout::KitPlaceDecision> {
                    co_return layout::KitPlaceDecision::replace;
                };
            else
                seed.options.resolveExistingKitControls = [](qint64) -> QCoro::Task<layout::KitPlaceDecision> {
                    co_return layout::KitPlaceDecision::add;
                };
            const std::optional<layout::LayoutKitImportOutcome> seeded = co_await layout::seedKitOntoPage(std::move(seed), model);
            if (seeded)
                outcome = *seeded;
        } else {
            const layout::LayoutKitFingerprints fingerprints =
                layout::LayoutKitProvenance::referenceFingerprints(definition, address);
            layout::LayoutKitRenames renames;
            QSet<QString> renamed;
            QSet<QString> managed;
            for (const layout::LayoutCommand &command : std::as_const(model.commands)) {
                if (layout::LayoutKitProvenance::classify(command, request.kitId, fingerprints)
                        != layout::LayoutKitCommandRelation::managed
                    || !command.layoutKitTemplateId || command.layoutKitTemplateId->isEmpty())
                    continue;
                if (!renamed.contains(*command.layoutKitTemplateId)) {
                    renamed.insert(*command.layoutKitTemplateId);
                    renames.append({*command.layoutKitTemplateId, command.id});
                }
                managed.insert(command.id);
            }
            if (destination == LayoutKitImportDestination::canvasOnly && placeMode == QLatin1String("replace"))
                layout::removeKitComponentsFromPage(model, request.pageId, managed);
            outcome = layout::LayoutKitImporter::importAtomically(
                request.sliceIds, destination, address, definition, model, mode, request.pageId,
                renames.isEmpty() ? std::nullopt : std::optional<layout::LayoutKitRenames>(renames));
            if (destination == LayoutKitImportDestination::libraryOnly) {
                layout::LayoutKitMembership membership;
                membership.kitId = request.kitId;
                membership.kitVersion = entry.kitVersion;
                membership.asset = entry.asset;
                membership.selectedTemplateIds = definition.seedTemplateIdsForMode(mode);
                std::sort(membership.selectedTemplateIds.begin(), membership.selectedTemplateIds.end());
                const QString modeName = layout::layoutKitImportModeName(mode).toLower();
                for (const layout::LayoutKitPack &pack : std::as_const(definition.packs))
                    if (pack.defaultIn.contains(modeName))
                        membership.selectedPackIds << pack.id;
                std::sort(membership.selectedPackIds.begin(), membership.selectedPackIds.end());
                layout::LayoutKitProvenance::writeMembership(model, membership);
            }
        }

        Json tree = model.toJson();
        const bool saving = !request.dryRun && !request.baseLayout;
        const bool libraryReused = destination != LayoutKitImportDestination::canvasOnly
                                   && model.commands.size() <= commandsBefore && outcome.commandCount == 0;
        QString saveWarning;
        if (request.dryRun) {
            tree["lastModifiedEpochMs"] = loadedEpoch;
        } else if (saving) {
            // The load and this save are both awaited: an editor save in
            // between must not be overwritten, given version or not.
            const std::unique_ptr<layout::LayoutEditSession> session = beginLayoutEdit(request.deviceId);
            const qint64 current = session->baseEpochMs();
            const qint64 expected = request.expectedVersion.value_or(loadedEpoch);
            if (current != expected)
                throw layoutConflictRefusal(expected, current);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const qint64 stamp = now > expected ? now : expected + 1;
            tree["lastModifiedEpochMs"] = stamp;
            session->replaceDraft(std::move(model), tree);
            co_await commitLayoutEdit(*session, stamp, false, toJsonText(tree));
        }

        Json result = Json::object();
        result["kit_id"] = request.kitId;
        result["page_id"] = request.pageId;
        result["mode"] = request.mode;
        result["destination"] = request.destination;
        result["place_mode"] = placeMode;
        result["libraryReused"] = libraryReused;
        result["dry_run"] = request.dryRun;
        result["saved"] = !request.dryRun;
        result["commandCount"] = outcome.commandCount;
        result["componentCount"] = outcome.componentCount;
        result["groupCount"] = outcome.groupCount;
        result["folderName"] = outcome.folderName;
        result["hadAutoRename"] = preflight.hadAutoRename;
        result["lastModifiedEpochMs"] = tree["lastModifiedEpochMs"];
        result["layoutJson"] = toJsonText(tree);
        if (saving && !saveWarning.isEmpty())
            result["saveWarning"] = saveWarning;
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    throwKitError(failure, "import_layout_kit", request.kitId);
}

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
