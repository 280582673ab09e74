#pragma once

// The KV-633 of the demo: a matrix with the status of a new one (every
// output on input 1, every flag off, default names) that takes any login,
// answers the status request and takes the command lines a matrix takes (routes, display and
// audio switches, EDIDs, names). It stores no presets: the demo is read only.
#include "core/devices/kinds/status_matrix/demo_status_matrix.h"

namespace kelzo::kv633 {

class DemoMatrix : public sxmatrix::DemoStatusMatrix
{
public:
    DemoMatrix();

private:
    // The presets are the matrix's own: the demo changes none.
    std::optional<HttpResponse> refusal(const QString &line) const override;
    bool apply(const QString &line) override;
};

} // namespace kelzo::kv633
