#pragma once

// The switches of the demo KV-758: every address the device names is a
// 48-port switch with the pages a new switch shows (inputs in their own
// VLANs, outputs, two switch ports, every link up), made on its first
// request. They take the forms a switch takes (VLAN membership, port modes,
// names, new VLANs, a reboot); there is no configuration to save.
#include "core/common/json.h"
#include "core/devices/switch_cgi/switch_cgi_demo.h"

#include <QHash>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv758 {

class DemoSwitches : public SwitchCgiDemo
{
public:
    DemoSwitches();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // The pages of the switch at `host` (made when it is new).
    Json &pagesOf(const QString &host);

protected:
    std::optional<QByteArray> page(const QString &host, const QString &path) override;
    HttpResponse take(const QString &host, const QString &path, const QMap<QString, QString> &form) override;

private:
    QHash<QString, Json> m_switches;
};

} // namespace kelzo::kv758
