#pragma once

// The switches of the demo KV-719: every address the device names is a new
// switch of the record's kind (24 or 48 ports), made on its first request,
// whose links are up where a route runs. They take the forms a switch takes
// (routes under a mode, a port's name and role, preset names, accounts, a
// reboot).
#include "core/common/json.h"
#include "core/devices/switch_cgi/switch_cgi_demo.h"

#include <QHash>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv719 {

class DemoSwitches : public SwitchCgiDemo
{
public:
    explicit DemoSwitches(int portCount);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // The pages of the switch at `host` (made when it is new).
    Json &pagesOf(const QString &host);

protected:
    std::optional<QByteArray> page(const QString &host, const QString &path) override;
    HttpResponse take(const QString &host, const QString &path, const QMap<QString, QString> &form) override;

private:
    bool takeRoutes(Json &pages, const QMap<QString, QString> &form);
    bool takePortEdit(Json &pages, const QMap<QString, QString> &form);
    bool takePresetName(Json &pages, const QMap<QString, QString> &form);
    bool takeAccount(Json &pages, const QString &path, const QMap<QString, QString> &form);
    // The panel page: a port's link is up where a route runs through it.
    Json panelOf(const Json &pages) const;

    int m_portCount;
    QHash<QString, Json> m_switches;
};

} // namespace kelzo::kv719
