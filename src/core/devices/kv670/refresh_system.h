#pragma once

// Routes a KV-670's decoders optimistically (the kind's rule): the port
// model shows a route at once and the routing command goes out after; the
// route is held, by its output's alias, until a matrix reply asked for after
// it came, and the next poll then replaces the model with the controller's
// own matrix. One per device.
#include "core/common/json.h"
#include "core/devices/kinds/avip_controller/optimistic_routes.h"

#include <QString>

namespace kelzo::kv670 {

class Device;

class RefreshSystem : public avip::OptimisticRoutes
{
    Q_OBJECT
public:
    explicit RefreshSystem(Device &device);

    // True when the routing command went out.
    bool routeImmediate(const QString &mode, const QString &rx, const QString &tx);
    void updateRoutingImmediate(const QString &tx, const QString &mode, const QString &rx);
    bool sendRoutingCommand(const QString &mode, const QString &rx, const QString &tx);
    // The output's previews follow the encoder of its "inputVideo"; none without one.
    void updatePreviewUrlsForOutput(Json &output);

private:
    Device &m_device;
};

} // namespace kelzo::kv670
