#pragma once

// The KV-742 of the demo: it takes any login and every command line, and
// leaves the status alone (its status request is not answered), so what the
// user changed stays on the page for as long as it is open.
#include "core/devices/kinds/status_matrix/demo_command_matrix.h"

namespace kelzo::kv742 {

class DemoMatrix : public sxmatrix::DemoCommandMatrix
{
public:
    DemoMatrix();
};

} // namespace kelzo::kv742
