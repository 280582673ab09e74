#pragma once

// The switches of the demo KV-652/653: each address the session names is a
// switch of the record's size that takes any login, shows its PoE summary and
// VLAN pages as the switch's web interface does, and takes the PoE, VLAN,
// reboot and save forms. Every port starts with PoE on and drawing power; no
// VLAN exists until one is created.
#include "core/devices/framework/demo_http_device.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv652 {

class DemoSwitches : public DemoHttpDevice
{
public:
    explicit DemoSwitches(int portCount);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    struct Unit
    {
        // Per port, port 1 first.
        QList<bool> poe;
        // The member masks of each VLAN by id, as the switch writes them (decimal).
        QHash<int, QPair<quint32, quint32>> vlans;
    };
    // The switch at `host`, made as new on its first request.
    const Unit &unit(const QString &host);

private:
    Unit &unitOf(const Request &request);
    HttpResponse summaryPage(const Unit &unit) const;
    HttpResponse vlanPage(const Unit &unit, int vid) const;
    HttpResponse setPoe(Unit &unit, const QByteArray &form);
    HttpResponse setVlan(Unit &unit, const QByteArray &form);

    int m_portCount;
    QHash<QString, Unit> m_units;
};

} // namespace kelzo::kv652
