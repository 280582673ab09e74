#pragma once

// The units of the KV-627 demo, in the process: two encoders and three
// decoders that answer discovery, the binary commands (a unit answers those
// by connecting back to the session's reply server, as on a LAN) and their
// console, byte for byte as units do, so the device's codec, queue and reply
// server read the demo as they read units. At any other address nothing
// answers, as on a LAN without a unit there. Names, group ids and addresses
// (taken at the next reboot) sent to them stay for the device object's life.
#include "core/devices/framework/demo_endpoint.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv627 {

class DemoUnits : public DemoEndpoint
{
public:
    DemoUnits();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    std::optional<QByteArray> lineOpened(const Line &line) override;
    QByteArray lineReceived(const Line &line, const QByteArray &bytes) override;
    QList<Datagram> datagramSent(const Datagram &datagram) override;

private:
    struct Unit
    {
        QString ip;
        QString name;
        bool encoder = false;
        int groupId = 0;
        // The address a "set ip" gave, taken at the next reboot.
        QString nextIp;
    };

    // The unit at the address; nullptr when none is there.
    Unit *unitAt(const QString &ip);
    void binaryCommand(const QString &ip, const QByteArray &frame);
    // The console's answer line to one command line; empty: only the echo.
    QString consoleAnswer(const QString &ip, const QString &line);
    void reboot(const QString &ip);
    QByteArray discoveryRecord(const Unit &unit) const;

    QMap<QString, Unit> m_units;
    // What came of a command not yet whole, per address and port.
    QHash<QString, QByteArray> m_partial;
};

} // namespace kelzo::kv627
