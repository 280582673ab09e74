#pragma once

// The KV-722 of the demo: the unit of the demo settings, which takes any
// login, answers the status request from what it keeps and takes the
// command lines the pages send (routes, video and audio settings, names,
// presets and layouts), so the next poll reads them back.
#include "core/common/json.h"
#include "core/devices/framework/demo_http_device.h"

namespace kelzo::kv722 {

class DemoMatrix : public DemoHttpDevice
{
public:
    DemoMatrix();

    const Json &settings() const { return m_settings; }

private:
    HttpResponse take(const QByteArray &body);
    bool apply(const QString &line);

    Json m_settings;
};

} // namespace kelzo::kv722
