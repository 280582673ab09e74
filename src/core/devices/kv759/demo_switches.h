#pragma once

// The switches of the demo KV-759: every address the device names is a
// 24-port switch as a new one is set up (inputs P1-P11 in VLANs 10-110,
// outputs P12-P22, two switch ports), made on its first request. Each takes
// the form login and hands out a session id, serves the VLAN table, the VLAN
// port page and the port configuration page from what it keeps, and takes
// the forms that change them; a request without the session goes to the
// login page, as on a switch. Save and reboot are taken and change nothing.
#include "core/devices/framework/demo_http_device.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv759 {

class DemoSwitches : public DemoHttpDevice
{
public:
    struct Port
    {
        int mode = 1;
        int pvid = 1;
        QList<int> untagged{1};
        QList<int> tagged;
        QString descp;
        bool enabled = true;
        bool flowControl = false;
    };
    struct Switch
    {
        QList<Port> ports;
        QList<int> vlans{1};
        QString session;
    };

    DemoSwitches();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // The switch at `host` ("host" or "host:port"), made on its first request.
    Switch &switchAt(const QString &host);

private:
    HttpResponse login(const Request &request);
    HttpResponse logout(const Request &request);
    // `handler` runs for a request carrying the switch's session; any other
    // goes to the login page.
    Handler authed(std::function<HttpResponse(Switch &, const QMap<QString, QString> &)> handler);

    QHash<QString, Switch> m_switches;
    int m_logins = 0;
};

} // namespace kelzo::kv759
