#pragma once

// A switch answered but refused the provisioning engine's credentials (HTTP
// 401 or 403): a wrong password, not a lost switch.
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

class SwitchLoginException : public KelzoException
{
public:
    explicit SwitchLoginException(int status)
        : KelzoException(QStringLiteral("Switch refused the login (HTTP %1)").arg(status)), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

} // namespace kelzo::provisioning
