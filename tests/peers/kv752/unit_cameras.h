#pragma once

// The KV-752 units' preview cameras (unit_cameras.py): RTSP at
// <address>:554/chn0/sub on loopback addresses, with the streams clients
// asked for.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelzo::test {

class Kv752UnitCameras
{
public:
    ~Kv752UnitCameras();
    // Starts serving; false with the reason when it cannot (no GStreamer bindings, no port 554).
    bool start(const QStringList &addresses, QString *whyNot);
    // "<address> <path>" of every stream set up so far.
    QStringList plays();

private:
    QProcess m_process;
    QStringList m_plays;
};

} // namespace kelzo::test
