#include "core/common/conn_result.h"

namespace kelzo {

QString connResultName(ConnResult result)
{
    const char *name = "failed";
    switch (result) {
    case ConnResult::success: name = "success"; break;
    case ConnResult::failed: name = "failed"; break;
    case ConnResult::exception: name = "exception"; break;
    case ConnResult::ipError: name = "ipError"; break;
    case ConnResult::nameOrPassError: name = "nameOrPassError"; break;
    case ConnResult::telnetError: name = "telnetError"; break;
    case ConnResult::notSupported: name = "notSupported"; break;
    }
    return QStringLiteral("ConnResult.") + QLatin1String(name);
}

QString connResultMessage(ConnResult result)
{
    switch (result) {
    case ConnResult::success:
        return QString();
    case ConnResult::failed:
    case ConnResult::exception:
    case ConnResult::ipError:
        return QStringLiteral("Network connection error");
    case ConnResult::nameOrPassError:
        return QStringLiteral("Username/password is invalid");
    case ConnResult::telnetError:
        return QStringLiteral("No telnet connection - please check the IP and ensure telnet is enabled.");
    case ConnResult::notSupported:
        return QStringLiteral("This device type is not supported in this version");
    }
    return QString();
}

} // namespace kelzo
