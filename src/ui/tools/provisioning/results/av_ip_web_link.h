#pragma once

// What an endpoint link does: open the unit's web page in the system browser
// through the platform's URL opener of the place's navigator, or copy the
// address. Both say what happened in the place's message bar.
#include <QString>

class QWidget;

namespace kelzo::provisioning {

class AvIpWebLink
{
public:
    static constexpr int kWizardMessageSeconds = 4;

    // Nothing for an address that is not launchable.
    static void open(QWidget *context, const QString &address);
    static void copyIp(QWidget *context, const QString &address);
};

} // namespace kelzo::provisioning
