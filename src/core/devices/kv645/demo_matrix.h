#pragma once

// The KV-645 of the demo: a matrix with the built-in demo state that takes any
// login, answers the status request and takes the command lines a matrix
// takes (routes, video and audio switches, audio embedding, power over cable,
// names, presets), so the next poll reads back what was sent.
#include "core/devices/kinds/status_matrix/demo_status_matrix.h"

namespace kelzo::kv645 {

class DemoMatrix : public sxmatrix::DemoStatusMatrix
{
public:
    DemoMatrix();

private:
    bool apply(const QString &line) override;
};

} // namespace kelzo::kv645
