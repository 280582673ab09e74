#pragma once

// What the pages of a matrix built from managed switches show, from the
// device's input and output lists and its port map numbered across the
// switches.
#include "core/common/json.h"
#include "core/devices/framework/matrix_device.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelzo::vlanswitch {

// The lists' ports as inputs and outputs, and every port of the map by the
// role its "portType" names (anything but Input or Output is a management
// port), each with its name, the ports it is connected to, its feed, its
// shown flag and whether its number is among `linkedPorts`.
MatrixState switchMatrixState(const QList<Json> &inputs, const QList<Json> &outputs, const Json &ports,
                              const QList<int> &linkedPorts, const std::function<QString(const Json &port)> &nameOf,
                              const std::function<QStringList(int port)> &connectedOf);

} // namespace kelzo::vlanswitch
