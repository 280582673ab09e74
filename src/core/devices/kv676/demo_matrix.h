#pragma once

// The KV-676 or KV-684 of the demo: a matrix with the status of a new one
// that takes any login, answers the status request from what it keeps and
// takes the command lines the matrix takes (routes, switches, EDIDs, audio,
// names). Its presets are taken and do nothing.
#include "core/devices/framework/demo_http_device.h"
#include "core/devices/kv676/model.h"
#include "core/devices/sxmatrix/status_dialect.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv676 {

class DemoMatrix : public DemoHttpDevice
{
public:
    explicit DemoMatrix(const Model &model);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    const sxmatrix::SxStatusRecord &status() const { return m_status; }

private:
    // False for a line the matrix does not know.
    bool apply(const QString &line);
    void setValue(const QString &group, int wirePort, int value);

    const Model &m_model;
    sxmatrix::SxStatusRecord m_status;
};

} // namespace kelzo::kv676
