#pragma once

// The KV-645 of the demo: a matrix with the built-in demo state that takes any
// login, answers the status request and takes the command lines a matrix
// takes (routes, video and audio switches, audio embedding, power over cable,
// names, presets), so the next poll reads back what was sent.
#include "core/devices/framework/demo_http_device.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv645 {

class DemoMatrix : public DemoHttpDevice
{
public:
    DemoMatrix();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    const sxmatrix::SxStatusRecord &status() const { return m_status; }

private:
    HttpResponse take(const QByteArray &body);
    // One command line with its "#"; false when it is none the matrix knows.
    bool apply(const QString &line);
    void setValue(const QString &group, int index, int value);

    sxmatrix::SxStatusRecord m_status;
};

} // namespace kelzo::kv645
