#pragma once

// What the agent's Dante tools do with the Dante controllers of the device
// list: read and replace a controller's working routes, its presets and its
// last confirmed routes, and apply routes live to the hand-entered devices.
// A controller whose stored session is not a JSON object is left alone.
#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class ServiceProvider;

class McpDanteOperations
{
public:
    explicit McpDanteOperations(ServiceProvider &services) : m_services(services) {}

    QCoro::Task<Json> listControllers();
    QCoro::Task<Json> getRoutes(QString deviceId);
    // The routes array is read as a route sheet's "routes"; a sheet text that
    // is not blank wins over it.
    QCoro::Task<Json> setRoutes(QString deviceId, bool execute, std::optional<Json> routes, std::optional<QString> sheetText);
    QCoro::Task<Json> applyPreset(QString deviceId, bool execute, QString presetName);
    QCoro::Task<Json> savePreset(QString deviceId, std::optional<QString> notes, QString presetName);

private:
    ServiceProvider &m_services;
};

} // namespace kelzo
