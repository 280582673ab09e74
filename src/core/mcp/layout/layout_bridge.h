#pragma once

// The layout tools' way into the application: device and product rows with
// their layout surface, and a device's layout as JSON text, read and saved.
#include "core/common/json.h"
#include "core/mcp/mcp_bridge.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class AppContext;
class DeviceItem;

// "ru-2" (the user-designed layout page), "premade" or "other".
// A reply over 500 characters keeps its first 500 and says how long it was.
QString mcpCutCommandReply(const QString &reply);

QString mcpLayoutMode(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId);
bool mcpIsKv2LayoutSurface(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId);
// A copy of the row with mainActivity (when not empty), layoutMode and
// isKv2LayoutSurface set.
Json mcpAttachLayoutSurface(const Json &row, const std::optional<QString> &mainActivity = std::nullopt);

class LayoutMcpBridge : public Kv2McpBridge
{
public:
    virtual QCoro::Task<Json> listDevices() = 0;
    // Absent when no record has that id; a non-numeric id is refused.
    virtual QCoro::Task<std::optional<Json>> getDevice(QString deviceId) = 0;
    virtual QCoro::Task<Json> listProducts() = 0;
    // Compact JSON of the stored layout (an empty layout when none is stored).
    virtual QCoro::Task<QString> getLayoutJson(QString deviceId) = 0;
    // Stores the layout and returns what the caller should hear about it
    // (empty when nothing): imported or rejected images, a lenient recovery.
    virtual QCoro::Task<QString> saveLayoutJson(QString deviceId, QString layoutJson) = 0;
    // Runs a command of the device's layout on the shared command queue and
    // reports its name, protocol, address, time taken and reply.
    virtual QCoro::Task<QString> executeCommand(QString deviceId, QString commandId) = 0;
    // deviceId, host, queueLength (all devices), blockedWaitingReauth.
    virtual QCoro::Task<Json> getExecutionState(QString deviceId) = 0;
    // The variable's value on the open layout page, only while that page is
    // the device's own; absent otherwise.
    virtual std::optional<Json> liveVariableValue(const QString &deviceId, const QString &variableId) = 0;
    // A fresh "<prefix>-<8 hex time><4 hex counter>" id.
    virtual QString newId(const QString &prefix) = 0;
};

class AppLayoutMcpBridge : public LayoutMcpBridge
{
public:
    explicit AppLayoutMcpBridge(AppContext &context) : m_context(context) {}

    QCoro::Task<Json> listDevices() override;
    QCoro::Task<std::optional<Json>> getDevice(QString deviceId) override;
    QCoro::Task<Json> listProducts() override;
    QCoro::Task<QString> getLayoutJson(QString deviceId) override;
    QCoro::Task<QString> saveLayoutJson(QString deviceId, QString layoutJson) override;
    QCoro::Task<QString> executeCommand(QString deviceId, QString commandId) override;
    QCoro::Task<Json> getExecutionState(QString deviceId) override;
    std::optional<Json> liveVariableValue(const QString &deviceId, const QString &variableId) override;
    QString newId(const QString &prefix) override;

    Json deviceRowForMcp(const DeviceItem &record, bool detailed = false) const;

private:
    DeviceItem requireDevice(const QString &deviceId) const;

    AppContext &m_context;
    int m_idCounter = 0;
};

} // namespace kelzo
