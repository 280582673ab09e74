#pragma once

// Keeps a KV-752's routes on screen while the controller catches up (the
// kind's optimistic-routing rule): sends a route in the KVY commands, shows
// it at once in the port lists and holds the poll while the rule says so.
#include "core/devices/kinds/avip_controller/optimistic_routes.h"

#include <QString>

namespace kelzo::kv752 {

class Device;

class RefreshSystem : public avip::OptimisticRoutes
{
    Q_OBJECT
public:
    explicit RefreshSystem(Device &device);

    // Sends the route and, when it went out, shows it and pauses the poll.
    bool routeImmediate(const QString &mode, const QString &output, const QString &input);
    bool sendRoutingCommand(const QString &mode, const QString &output, const QString &input);
    void updateRoutingImmediate(const QString &input, const QString &mode, const QString &output);

private:
    Device &m_device;
};

} // namespace kelzo::kv752
