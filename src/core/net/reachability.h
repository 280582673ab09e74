#pragma once

// The reachability test behind the home list's online marks and the "Test"
// button of the device forms: a short TCP connect to the device's service ports.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace kelzo {

// Ports tried when the caller knows no better: the web interface most of the
// maker's devices serve, and the telnet port of the command-line ones.
inline const QList<quint16> kDefaultProbePorts{80, 23};
inline constexpr int kDefaultProbeTimeout_ms = 1500;

// True when the host answers a TCP connect on any of the ports within the
// time-out, either by accepting or by refusing it (a refusal comes from the
// host itself). False for an empty or malformed address, the demo address, a
// time-out or a network error. Nothing but the connect attempts is sent.
QCoro::Task<bool> pingDevice(QString address, QList<quint16> ports = kDefaultProbePorts,
                             int timeout_ms = kDefaultProbeTimeout_ms);

// How far a probe got: nothing answered; the host answered but refused every
// port; or a port accepted the connection, so the device's own service runs.
enum class Reach { none, hostOnly, service };

// As pingDevice, but waits for every port (up to the time-out) before it
// settles for a refusal, so that an accepting port wins over a refusing one.
QCoro::Task<Reach> probeDevice(QString address, QList<quint16> ports = kDefaultProbePorts,
                               int timeout_ms = kDefaultProbeTimeout_ms);

} // namespace kelzo
