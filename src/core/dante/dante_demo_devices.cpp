#include "core/dante/dante_demo_devices.h"

#include "core/dante/dante_arc_frames.h"
#include "core/dante/dante_discovery.h"

#include <QPointer>
#include <QTimer>

namespace kelzo::dante {

namespace {

struct DemoChannel {
    const char *name;
    int id;
};

struct DemoDevice {
    const char *name;
    // An address of the range kept for documentation, which no device has.
    const char *ip;
    const char *model;
    QList<DemoChannel> channels;
};

const QList<DemoDevice> &demoDevices()
{
    static const QList<DemoDevice> devices{
        {"Stage-Box", "192.0.2.21", "Stage box 16x8", {{"Mic 1", 1}, {"Mic 2", 2}, {"Mic 3", 3}, {"Mic 4", 4}}},
        {"FOH-Console", "192.0.2.22", "Mixing console", {{"Main L", 1}, {"Main R", 2}, {"Talkback", 3}}},
        {"Amp-Rack", "192.0.2.23", "Amplifier 4ch", {{"Amp 1", 1}, {"Amp 2", 2}, {"Amp 3", 3}, {"Amp 4", 4}}},
    };
    return devices;
}

DnsSdService service(const DemoDevice &device, const QString &name, const QString &type, quint16 port)
{
    DnsSdService s;
    s.name = name;
    s.type = type;
    s.host = QString::fromLatin1(device.name).toLower() + QStringLiteral(".local");
    s.address = QHostAddress(QString::fromLatin1(device.ip));
    s.addresses = {s.address};
    s.port = port;
    return s;
}

class DemoBrowse : public DnsSdBrowse
{
public:
    explicit DemoBrowse(const QStringList &types)
    {
        QList<DnsSdService> found;
        for (const DnsSdService &advertised : DanteDemoDevices::advertisements())
            if (types.contains(advertised.type))
                found << advertised;
        QTimer::singleShot(0, this, [this, found] {
            const QPointer<DemoBrowse> self(this);
            for (const DnsSdService &s : found) {
                if (!self || m_stopped)
                    return;
                Q_EMIT serviceResolved(s);
            }
        });
    }
    void stop() override { m_stopped = true; }

private:
    bool m_stopped = false;
};

} // namespace

std::unique_ptr<DemoEndpoint> DanteDemoDevices::make(const DeviceItem &)
{
    return std::make_unique<DanteDemoDevices>();
}

QList<DnsSdService> DanteDemoDevices::advertisements()
{
    QList<DnsSdService> all;
    for (const DemoDevice &device : demoDevices()) {
        const QString name = QString::fromLatin1(device.name);
        DnsSdService arc = service(device, name, DanteDiscovery::kArcType, arc::kPort);
        arc.txt.insert(QStringLiteral("router_vers"), "4.4.1.3");
        all << arc;
        DnsSdService cmc = service(device, name, DanteDiscovery::kCmcType, 8800);
        cmc.txt.insert(QStringLiteral("mf"), "Kelzo demo");
        cmc.txt.insert(QStringLiteral("model"), QByteArray(device.model));
        all << cmc;
        for (const DemoChannel &channel : device.channels) {
            DnsSdService chan = service(device, QString::fromLatin1(channel.name) + QLatin1Char('@') + name,
                                        DanteDiscovery::kChanType, 4455);
            chan.txt.insert(QStringLiteral("id"), QByteArray::number(channel.id));
            chan.txt.insert(QStringLiteral("rate"), "48000");
            all << chan;
        }
    }
    return all;
}

std::unique_ptr<DnsSdBrowse> DanteDemoDevices::startBrowse(const QStringList &types)
{
    return std::make_unique<DemoBrowse>(types);
}

} // namespace kelzo::dante
