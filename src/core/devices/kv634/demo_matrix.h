#pragma once

// The KV-634 of the demo: a matrix with the status of a new one (output n
// on input n, names "In1" and "Out1" onwards) that takes any login, answers
// the status request and takes the routing and naming requests a matrix takes.
#include "core/common/json.h"
#include "core/devices/framework/demo_http_device.h"

namespace kelzo::kv634 {

class DemoMatrix : public DemoHttpDevice
{
public:
    DemoMatrix();

    // The status map the matrix reports.
    const Json &status() const { return m_status; }

private:
    HttpResponse route(const QString &outputs, const QString &input);
    HttpResponse name(const QString &query);

    Json m_status;
};

} // namespace kelzo::kv634
