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
    HttpResponse take(const QByteArray &body) override;
    // One command line without its "#"; false when it is none the matrix knows.
    bool apply(const QString &line);
};

} // namespace kelzo::kv633
