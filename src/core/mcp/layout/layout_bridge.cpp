#include "core/mcp/layout/layout_bridge.h"

#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/layout/storage/layout_storage.h"
#include "core/mcp/mcp_protocol.h"

#include <QDateTime>
#include <QDebug>
#include <chrono>

namespace kelzo {

QString mcpLayoutMode(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId)
{
    if (kvId && *kvId == QLatin1String("-2"))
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
    const ProductData &catalog = m_context.catalog();
    std::optional<ProductItem> product = catalog.byModelId(record.modelid.get());
    std::optional<QString> activity;
    if (product && !product->mainActivity.isEmpty()) {
        activity = product->mainActivity;
        row["mainActivity"] = product->mainActivity;
    }
    const QString mode = mcpLayoutMode(activity, record.kvId.get());
    row["layoutMode"] = mode;
    row["isKv2LayoutSurface"] = mode == QLatin1String("ru-2");
    return row;
}

QCoro::Task<Json> AppLayoutMcpBridge::listDevices()
{
    Json rows = Json::array();
    for (const DeviceItem &record : m_context.devices().allDevices)
        rows.push_back(deviceRowForMcp(record));
    co_return rows;
}

QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::getDevice(QString deviceId)
{
    const qint64 id = parseDeviceId(deviceId);
    for (const DeviceItem &record : m_context.devices().allDevices)
        if (record.id.get() == id)
            co_return deviceRowForMcp(record, true);
    co_return std::nullopt;
}

QCoro::Task<Json> AppLayoutMcpBridge::listProducts()
{
    Json rows = Json::array();
    for (const ProductItem &product : m_context.catalog().allProducts) {
        const Json row = productRow(product);
        rows.push_back(mcpAttachLayoutSurface(row));
    }
    co_return rows;
}

QCoro::Task<QString> AppLayoutMcpBridge::getLayoutJson(QString deviceId)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layouts().loadLayoutWithOutcome(record);
    const Json json = outcome.model ? outcome.model->toJson() : layout::LayoutModel().toJson();
    co_return toJsonText(json);
}

QCoro::Task<QString> AppLayoutMcpBridge::saveLayoutJson(QString deviceId, QString layoutJson)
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
    if (recovered) {
        text = toJsonText(*recovered);
    } else {
        try {
            layout::LayoutSerializer::deserialize(unpacked.layout);
            text = toJsonText(unpacked.layout);
        } catch (const KelzoException &) {
            try {
                text = toJsonText(layout::deserializeStrictThenLenient(unpacked.layout, &issues).toJson());
            } catch (const KelzoException &error) {
                throw McpToolException(QStringLiteral("Layout did not pass the app deserializer: ") + error.message());
            }
        }
    }

    if (!co_await m_context.layouts().saveLayoutJsonCoalesced(record, text))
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
    const layout::LayoutLoadOutcome outcome = m_context.layouts().loadLayoutWithOutcome(record);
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
    const QString host = record.ipaddr.get();
    const QString head = QStringLiteral("command \"%1\" (Protocol.%2) on %3")
                             .arg(command->name, layout::protocolName(command->protocol), host);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    QString reply;
    try {
        reply = co_await m_context.commandExecutor().queue(*command, host);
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
    // The executor publishes the variables of whichever layout page is open;
    // another device's value under the same name must not pass for this one's.
    const layout::CommandExecutor &executor = m_context.commandExecutor();
    bool ok = false;
    const qint64 id = deviceId.toLongLong(&ok);
    if (!ok || executor.liveDeviceId() != id)
        return std::nullopt;
    const Json value = executor.liveVariableValue(variableId);
    if (value.is_null())
        return std::nullopt;
    return value;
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

} // namespace kelzo
