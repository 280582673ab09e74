#pragma once

// How the small tool domains reach the application: preferences, the
// settings lock, single-device mode, the configuration export, the web
// configuration server, configuration sync, the LAN scan, bulk provisioning
// and Dante routing. Operations refuse by raising McpAppContextException with
// a code.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace kelzo {

class Kv2McpBridge;

class McpAppContext
{
public:
    virtual ~McpAppContext() = default;

    // The layout tools' bridge of the same application, when it has one.
    virtual Kv2McpBridge *layoutBridge() { return nullptr; }

    // Preferences: every readable key with its text or null.
    virtual QCoro::Task<Json> listPrefs() = 0;
    virtual QCoro::Task<Json> getPref(QString key) = 0;
    virtual QCoro::Task<> setPref(QString key, QString value) = 0;

    virtual QCoro::Task<Json> settingsLockStatus() = 0;
    virtual QCoro::Task<bool> verifySettingsLock(QString password) = 0;

    virtual QCoro::Task<Json> getSingleDeviceMode() = 0;
    virtual QCoro::Task<> setSingleDeviceMode(std::optional<QString> deviceId, bool enabled) = 0;

    virtual QCoro::Task<QString> exportRawConfigJson() = 0;

    // The web configuration server's status map: running, url, port, clients.
    virtual QCoro::Task<Json> webConfigStart(std::optional<int> port) = 0;
    virtual QCoro::Task<> webConfigStop() = 0;
    virtual QCoro::Task<Json> webConfigStatus() = 0;

    virtual QCoro::Task<Json> syncScanRecipients(std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<Json> syncSendSummary(QString host, int port, bool replaceAll) = 0;
    // The peer's receive server admits only senders that give its token.
    virtual QCoro::Task<Json> syncSend(QString host, int port, bool replaceAll, QString token) = 0;
    virtual QCoro::Task<Json> syncReceiveStart(bool allowReplaceAll, std::optional<int> port) = 0;
    virtual QCoro::Task<> syncReceiveStop() = 0;
    virtual QCoro::Task<Json> syncReceiveStatus() = 0;

    // Stops between hosts once the call's client has gone.
    virtual QCoro::Task<Json> scanSubnet(QString range, std::optional<qint64> timeout_ms, McpCall call) = 0;
    // Stops between batches once the call's client has gone.
    virtual QCoro::Task<Json> scanImportDevices(bool execute, QList<Json> hosts, McpCall call) = 0;

    virtual QCoro::Task<Json> provisionRun(bool dryRun, Json job) = 0;
    virtual QCoro::Task<Json> provisionAbort() = 0;
    // The snapshot of the saved job, or null.
    virtual QCoro::Task<Json> provisionGetJob(std::optional<QString> jobId) = 0;
    virtual QCoro::Task<Json> provisionListJobs() = 0;
    virtual QCoro::Task<Json> provisionSaveToBoot(bool confirm, bool execute) = 0;

    virtual QCoro::Task<Json> listDanteControllers() = 0;
    virtual QCoro::Task<Json> getDanteRoutes(QString deviceId) = 0;
    virtual QCoro::Task<Json> setDanteRoutes(QString deviceId, bool execute, std::optional<Json> routes,
                                             std::optional<QString> sheetText) = 0;
    virtual QCoro::Task<Json> applyDantePreset(QString deviceId, bool execute, QString presetName) = 0;
    virtual QCoro::Task<Json> saveDantePreset(QString deviceId, std::optional<QString> notes, QString presetName) = 0;
};

} // namespace kelzo
