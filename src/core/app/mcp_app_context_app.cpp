#include "core/app/mcp_app_context_app.h"

#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/mcp/domains/dante/mcp_dante_operations.h"
#include "core/mcp/domains/provision/mcp_provision_runs.h"
#include "core/mcp/domains/scan/mcp_scan_operations.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_protocol.h"
#include "core/sync/sync_discovery.h"
#include "core/sync/sync_receive_server.h"
#include "core/sync/sync_sender.h"
#include "core/web_config/web_config_redaction.h"
#include "core/web_config/web_config_server.h"
#include "core/settings/settings_lock.h"
#include "platform/platform_services.h"

#include <QDateTime>
#include <QDebug>

namespace kelzo {

namespace {

const QString kMcpOwner = QStringLiteral("mcp");
const QString kLockPasswordKey = QStringLiteral("settings_lock_password");
constexpr int kDefaultWebConfigPort = 8080;

// Coroutine bodies below build braced JSON lists only inside plain lambdas:
// GCC 12 mishandles the lifetime of initializer lists inside coroutines.

const QStringList &listenSettingKeys()
{
    static const QStringList keys{McpListenSettings::kEnabledKey, McpListenSettings::kUserKey,
                                  McpListenSettings::kPasswordKey, McpListenSettings::kPortKey,
                                  McpListenSettings::kBindKey};
    return keys;
}

McpAppContextException storeClosed()
{
    return McpAppContextException(QStringLiteral("settings_store_closed"),
                                  QStringLiteral("Settings store is not open; nothing was stored"));
}

SyncReceiveOperation sendOperation(bool replaceAll)
{
    return replaceAll ? SyncReceiveOperation::replaceAll : SyncReceiveOperation::upsertKeepOthers;
}

QString outcomeStatus(const SyncReceiveOutcome &outcome)
{
    if (outcome.applied)
        return QStringLiteral("applied");
    return outcome.expired ? QStringLiteral("expired") : QStringLiteral("discarded");
}

QString localIsoNow()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

} // namespace

Json mcpRedactDeviceMap(const Json &map)
{
    if (!map.is_object())
        return map;
    Json copy = webconfig::hideRecordCredentials(map);
    const auto password = copy.find("password");
    if (password != copy.end()) {
        const bool has = password->is_string() ? !password->get_ref<const std::string &>().empty()
                                                : !password->is_null();
        *password = has ? webconfig::kHidden.toStdString() : std::string();
        copy["has_password"] = has;
    }
    return copy;
}

AppMcpAppContext::AppMcpAppContext(AppContext &context) : m_context(context) {}

AppMcpAppContext::~AppMcpAppContext() = default;

McpScanOperations &AppMcpAppContext::scan()
{
    if (!m_scan)
        m_scan = std::make_unique<McpScanOperations>(m_context.devices(), m_context.catalog());
    return *m_scan;
}

McpProvisionRuns &AppMcpAppContext::provisionRuns()
{
    if (!m_provision) {
        AppContext *context = &m_context;
        m_provision = std::make_unique<McpProvisionRuns>(
            m_context.settings(), m_context.secrets(), provisioning::ProvisioningRunGuard::of(m_context.platform()),
            [context](provisioning::JobRegistry &registry) {
                return provisioning::ProvisioningOrchestratorOptions::defaults(*context, registry);
            });
    }
    return *m_provision;
}

McpDanteOperations &AppMcpAppContext::dante()
{
    if (!m_dante)
        m_dante = std::make_unique<McpDanteOperations>(m_context);
    return *m_dante;
}

QCoro::Task<Json> AppMcpAppContext::scanSubnet(QString range, std::optional<qint64> timeout_ms, McpCall call)
{
    return scan().scanSubnet(std::move(range), timeout_ms, std::move(call));
}

QCoro::Task<Json> AppMcpAppContext::scanImportDevices(bool execute, QList<Json> hosts, McpCall call)
{
    return scan().scanImportDevices(execute, std::move(hosts), std::move(call));
}

QCoro::Task<Json> AppMcpAppContext::provisionRun(bool dryRun, Json job)
{
    return provisionRuns().run(dryRun, std::move(job));
}

QCoro::Task<Json> AppMcpAppContext::provisionAbort()
{
    return provisionRuns().abort();
}

QCoro::Task<Json> AppMcpAppContext::provisionGetJob(std::optional<QString> jobId)
{
    return provisionRuns().getJob(std::move(jobId));
}

QCoro::Task<Json> AppMcpAppContext::provisionListJobs()
{
    return provisionRuns().listJobs();
}

QCoro::Task<Json> AppMcpAppContext::provisionSaveToBoot(bool confirm, bool execute)
{
    return provisionRuns().saveToBoot(confirm, execute);
}

QCoro::Task<Json> AppMcpAppContext::listDanteControllers()
{
    return dante().listControllers();
}

QCoro::Task<Json> AppMcpAppContext::getDanteRoutes(QString deviceId)
{
    return dante().getRoutes(std::move(deviceId));
}

QCoro::Task<Json> AppMcpAppContext::setDanteRoutes(QString deviceId, bool execute, std::optional<Json> routes,
                                                   std::optional<QString> sheetText)
{
    return dante().setRoutes(std::move(deviceId), execute, std::move(routes), std::move(sheetText));
}

QCoro::Task<Json> AppMcpAppContext::applyDantePreset(QString deviceId, bool execute, QString presetName)
{
    return dante().applyPreset(std::move(deviceId), execute, std::move(presetName));
}

QCoro::Task<Json> AppMcpAppContext::saveDantePreset(QString deviceId, std::optional<QString> notes, QString presetName)
{
    return dante().savePreset(std::move(deviceId), std::move(notes), std::move(presetName));
}

Kv2McpBridge *AppMcpAppContext::layoutBridge()
{
    return &m_context.mcpLayoutBridge();
}

const QStringList &AppMcpAppContext::readablePrefKeys()
{
    static const QStringList keys{"settings_lock_enabled",           "single_device_mode_enabled",
                                  "default_device_id",               "home_layout_mode",
                                  "remote_hub_connect_timeout_sec",  "remote_hub_send_timeout_sec",
                                  "remote_hub_probe_timeout_ms",     "remote_hub_probe_failure_threshold",
                                  "mcp_enabled"};
    return keys;
}

const QStringList &AppMcpAppContext::writablePrefKeys()
{
    static const QStringList keys{"single_device_mode_enabled",     "default_device_id",
                                  "home_layout_mode",               "remote_hub_connect_timeout_sec",
                                  "remote_hub_send_timeout_sec",    "remote_hub_probe_timeout_ms",
                                  "remote_hub_probe_failure_threshold"};
    return keys;
}

void AppMcpAppContext::requireOpenStore() const
{
    if (!m_context.settings().isOpen())
        throw storeClosed();
}

QCoro::Task<Json> AppMcpAppContext::listPrefs()
{
    const QStringList &keys = readablePrefKeys();
    const QList<std::optional<QString>> values = co_await m_context.settings().getMany(keys);
    Json prefs = Json::object();
    for (qsizetype i = 0; i < keys.size(); ++i)
        prefs[keys[i].toStdString()] = mcpTextOrNull(values[i]);
    co_return prefs;
}

QCoro::Task<Json> AppMcpAppContext::getPref(QString key)
{
    if (!readablePrefKeys().contains(key))
        throw McpAppContextException(QStringLiteral("pref_forbidden"), QStringLiteral("Pref not allowlisted: ") + key);
    const std::optional<QString> value = co_await m_context.settings().get(key);
    co_return mcpTextOrNull(value);
}

QCoro::Task<> AppMcpAppContext::setPref(QString key, QString value)
{
    if (key == kLockPasswordKey || listenSettingKeys().contains(key))
        throw McpAppContextException(QStringLiteral("pref_forbidden"), QStringLiteral("Pref is not writable via MCP: ") + key);
    if (!writablePrefKeys().contains(key))
        throw McpAppContextException(QStringLiteral("pref_forbidden"), QStringLiteral("Pref not writable: ") + key);
    requireOpenStore();
    co_await m_context.settings().set(key, value);
}

QCoro::Task<Json> AppMcpAppContext::settingsLockStatus()
{
    SettingsLock &lock = m_context.settingsLock();
    co_await lock.load();
    co_return [&] { return Json{{"enabled", lock.enabled()}}; }();
}

QCoro::Task<bool> AppMcpAppContext::verifySettingsLock(QString password)
{
    SettingsLock &lock = m_context.settingsLock();
    co_await lock.load();
    std::function<QCoro::Task<bool>()> check = [&lock, password] { return lock.verify(password); };
    const LoginBackoff::Verdict verdict = co_await m_lockBackoff.attempt(check);
    if (verdict.outcome == LoginBackoff::Outcome::tooManyAttempts)
        throw McpAppContextException(QStringLiteral("too_many_attempts"),
                                     LoginBackoff::tooManyAttemptsText(verdict.retryAfter));
    co_return verdict.outcome == LoginBackoff::Outcome::accepted;
}

QCoro::Task<Json> AppMcpAppContext::getSingleDeviceMode()
{
    const bool enabled = co_await m_context.settings().getBool(QStringLiteral("single_device_mode_enabled"));
    const std::optional<QString> device = co_await m_context.settings().get(QStringLiteral("default_device_id"));
    co_return [&] { return Json{{"enabled", enabled}, {"device_id", device ? Json(*device) : Json()}}; }();
}

QCoro::Task<> AppMcpAppContext::setSingleDeviceMode(std::optional<QString> deviceId, bool enabled)
{
    requireOpenStore();
    co_await m_context.settings().setBool(QStringLiteral("single_device_mode_enabled"), enabled);
    if (deviceId)
        co_await m_context.settings().set(QStringLiteral("default_device_id"), *deviceId);
}

Json AppMcpAppContext::devicePayload(bool redact) const
{
    Json list = Json::array();
    for (const DeviceItem &device : m_context.devices().allDevices)
        list.push_back(redact ? mcpRedactDeviceMap(device.toMap()) : device.toMap());
    return list;
}

QCoro::Task<QString> AppMcpAppContext::exportRawConfigJson()
{
    const Json document = [&] { return Json{{"exportedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                        {"redacted", true},
                        {"devices", devicePayload(true)}}; }();
    co_return QString::fromStdString(document.dump());
}

QCoro::Task<Json> AppMcpAppContext::webConfigStart(std::optional<int> port)
{
    WebConfigServer &server = m_context.webConfig();
    const int requested = port.value_or(kDefaultWebConfigPort);
    if (server.isRunning() && server.port() && int(*server.port()) != requested)
        throw McpAppContextException(QStringLiteral("webconfig_port_mismatch"),
                                     QStringLiteral("Web config already running on %1; stop it before binding %2")
                                         .arg(*server.port())
                                         .arg(requested));
    bool started = false;
    if (requested >= 0 && requested <= 65535)
        started = co_await server.start(WebConfigServer::kMcpClient, quint16(requested));
    if (!started)
        throw McpAppContextException(QStringLiteral("webconfig_bind_failed"),
                                     QStringLiteral("Web config failed to start on %1").arg(requested));
    co_return server.statusJson();
}

QCoro::Task<> AppMcpAppContext::webConfigStop()
{
    co_await m_context.webConfig().stop(WebConfigServer::kMcpClient);
}

QCoro::Task<Json> AppMcpAppContext::webConfigStatus()
{
    co_return m_context.webConfig().statusJson();
}

QCoro::Task<Json> AppMcpAppContext::syncScanRecipients(std::chrono::milliseconds timeout)
{
    const QList<SyncRecipient> recipients = co_await sync::scanForRecipients(timeout, 3);
    Json list = Json::array();
    for (const SyncRecipient &r : recipients)
        list.push_back([&] { return Json{{"host", r.host}, {"port", r.port}}; }());
    co_return list;
}

QCoro::Task<Json> AppMcpAppContext::syncSendSummary(QString host, int port, bool replaceAll)
{
    const Json payload = devicePayload(true);
    const SyncReceiveOperation operation = sendOperation(replaceAll);
    co_return [&] { return Json{{"host", host},
                   {"port", port},
                   {"device_count", payload.size()},
                   {"approx_bytes", toJsonBytes(payload).size()},
                   {"operation", wireName(operation)},
                   {"passwords_redacted_in_summary", true}}; }();
}

QCoro::Task<Json> AppMcpAppContext::syncSend(QString host, int port, bool replaceAll, QString token)
{
    QList<Json> devices;
    for (const DeviceItem &device : m_context.devices().allDevices)
        devices.append(device.toMap());
    const SyncReceiveOperation operation = sendOperation(replaceAll);
    sync::SyncSendOptions options;
    options.syncToken = token;
    const qsizetype count = devices.size();
    const SyncReceiveOutcome outcome = co_await sync::sendConfigTo(m_context.http(), host, port, std::move(devices),
                                                                   SyncPayloadFormat::modern, operation, options);
    const QString status = outcomeStatus(outcome);
    const QString where = QStringLiteral("%1 devices (%2) to %3:%4 at %5")
                              .arg(count)
                              .arg(wireName(operation), host)
                              .arg(port)
                              .arg(localIsoNow());
    if (outcome.applied)
        m_lastSync = QStringLiteral("sent ") + where;
    else
        m_lastSync = QStringLiteral("send not applied (") + status + QStringLiteral("): ") + where;
    co_return [&] { return Json{{"sent", outcome.applied},
                   {"peer_status", status},
                   {"peer_message", outcome.message},
                   {"device_count", count},
                   {"host", host},
                   {"port", port},
                   {"operation", wireName(operation)}}; }();
}

bool AppMcpAppContext::ensureDiscoveryResponder(int port)
{
    try {
        const sync::LocalSyncNetworkInfo info = sync::resolveLocalSyncNetworkInfo(m_context.platform());
        if (!info.primaryIpv4 || info.primaryIpv4->isEmpty())
            return false;
        return m_context.syncDiscovery().start(*info.primaryIpv4, port);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[mcp] discovery responder failed:" << e.what();
        return false;
    }
}

QCoro::Task<SyncReceiveOutcome> AppMcpAppContext::applyReceivedSync(SyncRequestPayload payload)
{
    SyncReceiveOperation operation = payload.operation;
    const bool coerced = operation == SyncReceiveOperation::replaceAll && !m_allowReplaceAll;
    if (coerced)
        operation = SyncReceiveOperation::upsertKeepOthers;
    // The layouts' images go in first; when one cannot be stored, the ones
    // this sync added are taken out again and nothing is applied.
    if (payload.imageAssets && payload.imageAssets->is_object() && !payload.imageAssets->empty()) {
        const layout::LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
        const layout::LayoutImageUnpackResult images =
            layout::storeImageAssetsBag(stores, *payload.imageAssets, layout::MediaProvenance::mcpImport);
        if (!images.rejected.isEmpty()) {
            const QStringList left = layout::restoreImagesBefore(stores, images.before);
            const QString reasons = images.warnings.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(images.warnings.join(QStringLiteral("; ")));
            m_lastSync = QStringLiteral("received sync refused: %1 layout images not stored").arg(images.rejected.size());
            co_return SyncReceiveOutcome{false, false,
                                         left.isEmpty()
                                             ? QStringLiteral("%1 of %2 layout images could not be stored%3; nothing was "
                                                              "applied. Send again, or send without layout images.")
                                                   .arg(images.rejected.size())
                                                   .arg(payload.imageAssets->size())
                                                   .arg(reasons)
                                             : QStringLiteral("%1 of %2 layout images could not be stored%3; no device "
                                                              "was changed, and not rolled back: %4. Send again, or send "
                                                              "without layout images.")
                                                   .arg(images.rejected.size())
                                                   .arg(payload.imageAssets->size())
                                                   .arg(reasons, left.join(QStringLiteral("; ")))};
        }
    }
    const qsizetype count = payload.devices.size();
    // Named callbacks: temporaries inside an awaited call are unsafe with GCC 12.
    std::function<void(int, int)> noProgress;
    std::function<bool()> noCancel;
    ReceivedLayoutWriter layouts = m_context.layoutDocuments().receivedLayouts();
    const SyncApplyResult result = co_await applySyncedDevices(m_context.devices(), std::move(payload.devices), operation,
                                                               noProgress, noCancel, layouts);
    if (result.cancelled || (result.failed > 0 && !result.anyApplied()))
        co_return SyncReceiveOutcome{false, false, result.toUserMessage()};
    if (coerced)
        m_lastSync = QStringLiteral("received %1 devices (coerced replace_all→%2)").arg(count).arg(wireName(operation));
    else
        m_lastSync = QStringLiteral("received %1 devices (%2)").arg(count).arg(wireName(operation));
    // Applied in part: the note says what was and what was not.
    if (result.failed > 0)
        *m_lastSync += QStringLiteral("; ") + result.toUserMessage();
    co_return SyncReceiveOutcome{false, true, *m_lastSync};
}

QCoro::Task<Json> AppMcpAppContext::syncReceiveStart(bool allowReplaceAll, std::optional<int> port)
{
    sync::SyncReceiveServer &receiver = m_context.syncReceiver();
    const int requested = port.value_or(sync::kReceivePort);
    Json result;
    if (!receiver.isRunning()) {
        m_allowReplaceAll = allowReplaceAll;
        auto handler = [this](SyncRequestPayload payload) { return applyReceivedSync(std::move(payload)); };
        AppContext &context = m_context;
        auto layoutHandler = [&context](Json body) {
            return layout::handlePortableLayoutHttpBody(context, std::move(body), layout::MediaProvenance::mcpImport);
        };
        if (requested < 0 || requested > 65535 || !receiver.start(requested, handler, layoutHandler, kMcpOwner))
            throw McpAppContextException(QStringLiteral("sync_bind_failed"),
                                         QStringLiteral("Failed to start sync receive on %1").arg(requested));
        m_mcpSyncReceiveActive = true;
        const int bound = receiver.port().value_or(requested);
        result = [&] { return Json{{"running", true}, {"port", bound}, {"mcp_owned", true}, {"allow_replace_all", allowReplaceAll},
                      {"discovery_responder", ensureDiscoveryResponder(bound)}}; }();
    } else if (receiver.owner() == kMcpOwner) {
        const int running = receiver.port().value_or(0);
        if (requested != 0 && running != requested)
            throw McpAppContextException(QStringLiteral("sync_port_mismatch"),
                                         QStringLiteral("Sync receive already on %1; stop it before binding %2")
                                             .arg(running)
                                             .arg(requested));
        m_mcpSyncReceiveActive = true;
        m_allowReplaceAll = allowReplaceAll;
        result = [&] { return Json{{"running", true}, {"port", running}, {"already", true}, {"mcp_owned", true},
                      {"allow_replace_all", allowReplaceAll}, {"discovery_responder", ensureDiscoveryResponder(running)}}; }();
    } else {
        throw McpAppContextException(QStringLiteral("sync_already_running"),
                                     QStringLiteral("Sync receive already running (owned by %1). Stop it there before "
                                                    "starting via MCP.")
                                         .arg(receiver.owner().value_or(QStringLiteral("unknown"))));
    }
    if (const auto token = receiver.token())
        result["portable_layout_token"] = *token;
    co_return result;
}

QCoro::Task<> AppMcpAppContext::syncReceiveStop()
{
    sync::SyncReceiveServer &receiver = m_context.syncReceiver();
    const bool running = receiver.isRunning();
    if (running && receiver.owner() != kMcpOwner)
        throw McpAppContextException(QStringLiteral("sync_not_owned"),
                                     QStringLiteral("MCP does not own the sync receive server; stop it from Local Sync UI."));
    if (!running) {
        const bool wasActive = std::exchange(m_mcpSyncReceiveActive, false);
        m_allowReplaceAll = false;
        if (wasActive)
            m_context.syncDiscovery().stop();
        co_return;
    }
    if (!receiver.stop(kMcpOwner))
        throw McpAppContextException(QStringLiteral("sync_not_owned"),
                                     QStringLiteral("Could not stop sync receive (ownership mismatch)."));
    m_context.syncDiscovery().stop();
    m_mcpSyncReceiveActive = false;
    m_allowReplaceAll = false;
}

QCoro::Task<Json> AppMcpAppContext::syncReceiveStatus()
{
    sync::SyncReceiveServer &receiver = m_context.syncReceiver();
    const bool running = receiver.isRunning();
    if (!running && m_mcpSyncReceiveActive) {
        m_mcpSyncReceiveActive = false;
        m_allowReplaceAll = false;
        m_context.syncDiscovery().stop();
    }
    const std::optional<int> port = receiver.port();
    const std::optional<QString> owner = receiver.owner();
    Json status = [&] { return Json{{"running", running},
                {"port", port ? Json(*port) : Json()},
                {"owner", owner ? Json(*owner) : Json()},
                {"mcp_owned", m_mcpSyncReceiveActive && owner == kMcpOwner},
                {"allow_replace_all", m_allowReplaceAll},
                {"last_sync", m_lastSync ? Json(*m_lastSync) : Json()},
                {"can_run", true}}; }();
    if (const auto token = receiver.token())
        status["portable_layout_token"] = *token;
    co_return status;
}

QCoro::Task<> AppMcpAppContext::releaseMcpOwnedResources()
{
    sync::SyncReceiveServer &receiver = m_context.syncReceiver();
    const bool running = receiver.isRunning();
    try {
        if (running && receiver.owner() == kMcpOwner) {
            if (receiver.stop(kMcpOwner))
                m_context.syncDiscovery().stop();
        } else if (!running && m_mcpSyncReceiveActive) {
            m_context.syncDiscovery().stop();
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "[mcp] release sync receive:" << e.what();
    }
    m_mcpSyncReceiveActive = false;
    m_allowReplaceAll = false;
    try {
        co_await m_context.webConfig().stop(WebConfigServer::kMcpClient);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[mcp] release webconfig:" << e.what();
    }
}

} // namespace kelzo
