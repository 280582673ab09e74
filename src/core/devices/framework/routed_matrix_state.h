#pragma once

// The state of a matrix of one unit whose outputs each show one input or none.
#include "core/devices/framework/matrix_device.h"

#include <QList>
#include <QStringList>

namespace kelzo {

// The inputs and outputs by their names (numbered from 1 in that order), each
// with the names of the ports it connects to; every port, inputs first; the
// presets by their names; and a login that may change the setup. `feeds`
// holds per output the input showing on it, from 1; any other number, or a
// missing entry, is none.
MatrixState routedMatrixState(const QStringList &inputs, const QStringList &outputs, const QList<int> &feeds,
                              const QStringList &presets);

} // namespace kelzo
