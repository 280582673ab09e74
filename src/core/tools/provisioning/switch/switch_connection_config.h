#pragma once

// Where a job's switch is and how to log in to it.
#include <QString>

namespace kelzo::provisioning {

struct SwitchConnectionConfig
{
    QString ip;
    QString username;
    QString password;
    int portCount = 24;
};

} // namespace kelzo::provisioning
