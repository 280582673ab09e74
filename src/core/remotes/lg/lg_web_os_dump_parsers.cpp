#include "core/remotes/lg/lg_web_os_dump_parsers.h"

namespace kelzo::lg {

LgPower LgWebOsDumpParsers::powerOnFromState(const std::optional<QString> &state)
{
    if (!state)
        return LgPower::unknown;
    if (*state == QLatin1String("Active"))
        return LgPower::on;
    if (*state == QLatin1String("Suspend") || *state == QLatin1String("Standby") || *state == QLatin1String("Power Off")
        || *state == QLatin1String("Screen Off"))
        return LgPower::off;
    return LgPower::unknown;
}

} // namespace kelzo::lg
