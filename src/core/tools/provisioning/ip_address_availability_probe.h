#pragma once

// Whether a pool address is taken before a live run gives it to a unit.
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

namespace kelzo::provisioning {

class IpAddressAvailabilityProbe
{
public:
    static constexpr std::chrono::milliseconds kTimeout{800};

    // True when a TCP connect to port 80 completes in time, and also when it
    // is refused: a host answered with a reset, so something lives there (a
    // PC, or a unit that serves only telnet). Silence counts as free. Never throws.
    static QCoro::Task<bool> isAddressInUse(QString address, std::chrono::milliseconds timeout = kTimeout);
};

} // namespace kelzo::provisioning
