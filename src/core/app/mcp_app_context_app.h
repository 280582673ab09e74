#pragma once

// What the agent tools reach of one application context. It remembers what
// the agent started (the sync receiver as owner "mcp", the hold on the web
// configuration server as client "mcp") and releases it in one step.
#include "core/common/login_backoff.h"
#include "core/mcp/mcp_app_context.h"
#include "core/sync/sync_payload.h"

#include <QStringList>
#include <memory>

namespace kelzo {

class AppContext;
class McpDanteOperations;
class McpProvisionRuns;
class McpScanOperations;

class AppMcpAppContext : public McpAppContext
{
public:
    explicit AppMcpAppContext(AppContext &context);
    ~AppMcpAppContext() override;
    AppMcpAppContext(const AppMcpAppContext &) = delete;
    AppMcpAppContext &operator=(const AppMcpAppContext &) = delete;

    Kv2McpBridge *layoutBridge() override;

    static const QStringList &readablePrefKeys();
    static const QStringList &writablePrefKeys();

    QCoro::Task<Json> listPrefs() override;
    QCoro::Task<Json> getPref(QString key) override;
    QCoro::Task<> setPref(QString key, QString value) override;
    QCoro::Task<Json> settingsLockStatus() override;
    QCoro::Task<bool> verifySettingsLock(QString password) override;
    QCoro::Task<Json> getSingleDeviceMode() override;
    QCoro::Task<> setSingleDeviceMode(std::optional<QString> deviceId, bool enabled) override;
    QCoro::Task<QString> exportRawConfigJson() override;

    QCoro::Task<Json> webConfigStart(std::optional<int> port) override;
    QCoro::Task<> webConfigStop() override;
    QCoro::Task<Json> webConfigStatus() override;

    QCoro::Task<Json> syncScanRecipients(std::chrono::milliseconds timeout) override;
    QCoro::Task<Json> syncSendSummary(QString host, int port, bool replaceAll) override;
    QCoro::Task<Json> syncSend(QString host, int port, bool replaceAll, QString token) override;
    QCoro::Task<Json> syncReceiveStart(bool allowReplaceAll, std::optional<int> port) override;
    QCoro::Task<> syncReceiveStop() override;
    QCoro::Task<Json> syncReceiveStatus() override;

    QCoro::Task<Json> scanSubnet(QString range, std::optional<qint64> timeout_ms, McpCall call) override;
    QCoro::Task<Json> scanImportDevices(bool execute, QList<Json> hosts, McpCall call) override;

    QCoro::Task<Json> provisionRun(bool dryRun, Json job) override;
    QCoro::Task<Json> provisionAbort() override;
    QCoro::Task<Json> provisionGetJob(std::optional<QString> jobId) override;
    QCoro::Task<Json> provisionListJobs() override;
    QCoro::Task<Json> provisionSaveToBoot(bool confirm, bool execute) override;

    QCoro::Task<Json> listDanteControllers() override;
    QCoro::Task<Json> getDanteRoutes(QString deviceId) override;
    QCoro::Task<Json> setDanteRoutes(QString deviceId, bool execute, std::optional<Json> routes,
                                     std::optional<QString> sheetText) override;
    QCoro::Task<Json> applyDantePreset(QString deviceId, bool execute, QString presetName) override;
    QCoro::Task<Json> saveDantePreset(QString deviceId, std::optional<QString> notes, QString presetName) override;

    // The agent's live provisioning runs, with their state; made on first
    // use, once the secret store is registered.
    McpProvisionRuns &provisionRuns();

    // Stops the sync receiver when the agent owns it and drops the agent's
    // hold on the web configuration server. Never throws.
    QCoro::Task<> releaseMcpOwnedResources();

    // What an agent-owned receiver does with one received device list.
    QCoro::Task<SyncReceiveOutcome> applyReceivedSync(SyncRequestPayload payload);

    // The device list, each record redacted when asked.
    Json devicePayload(bool redact) const;

    // Holds back guessing of the settings lock password by agents.
    LoginBackoff &settingsLockBackoff() { return m_lockBackoff; }

    bool mcpSyncReceiveActive() const { return m_mcpSyncReceiveActive; }
    std::optional<QString> lastSync() const { return m_lastSync; }

private:
    void requireOpenStore() const;
    McpScanOperations &scan();
    McpDanteOperations &dante();
    bool ensureDiscoveryResponder(int port);

    AppContext &m_context;
    bool m_mcpSyncReceiveActive = false;
    bool m_allowReplaceAll = false;
    std::optional<QString> m_lastSync;
    LoginBackoff m_lockBackoff;
    std::unique_ptr<McpScanOperations> m_scan;
    std::unique_ptr<McpProvisionRuns> m_provision;
    std::unique_ptr<McpDanteOperations> m_dante;
};

// A device record's map with its secrets hidden: "password" as "***" (or ""
// when empty) with "has_password", and every other credential as the web
// configuration and the raw export hide it (webconfig::hideRecordCredentials).
Json mcpRedactDeviceMap(const Json &map);

} // namespace kelzo
