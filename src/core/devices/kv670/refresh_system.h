#pragma once

// Routes a KV-670's decoders optimistically: the port model shows a route at
// once and the routing command goes out after; the next poll replaces the
// model with the controller's own matrix. One per device.
#include "core/common/json.h"

#include <QString>

namespace kelzo::kv670 {

class Device;

class RefreshSystem
{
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
