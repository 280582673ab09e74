#pragma once

// The demo of a matrix of the binary status dialect that takes any login and
// every command line on the paths it names, and leaves the status alone (its
// status request is not answered), so its page shows a new matrix's state
// with what the user changed on it.
#include "core/devices/framework/demo_http_device.h"

#include <QStringList>

namespace kelzo::sxmatrix {

class DemoCommandMatrix : public DemoHttpDevice
{
public:
    explicit DemoCommandMatrix(const QStringList &paths);

    // The command bodies taken, in order.
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace kelzo::sxmatrix
