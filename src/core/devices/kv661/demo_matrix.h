#pragma once

// The KV-661 family's matrix of the demo, on its web interface as the device
// object reads it: the login answers with the page variables and a session,
// the caption page lists every scene, input and output under its number, and
// the routing list starts with no output routed. Routing commands change it
// for the device object's life; names and presets it does not keep (the
// demo is read only there), so those are refused.
#include "core/devices/framework/demo_endpoint.h"

#include <QList>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv661 {

class DemoMatrix : public DemoEndpoint
{
public:
    DemoMatrix(int ports, int scenes);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    HttpResponse answer(const Request &request) override;

private:
    QByteArray loginPage() const;
    QByteArray captionPage() const;
    QByteArray routingList() const;
    // The status a routing command is answered with.
    int command(const QString &cmd, const QString &parameters);

    int m_scenes;
    QList<int> m_routes;
};

} // namespace kelzo::kv661
