#pragma once

// The KV-612/613 of the demo: its switch's pages from the record's stored
// pages, or a fresh switch's when it keeps none, served over the switch CGI
// and changed by the same forms a switch takes (routes, modes, port roles,
// accounts). It does not reboot: there is no switch to start again.
#include "core/common/json.h"
#include "core/devices/switch_cgi/switch_cgi_demo.h"

#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv612 {

class DemoSwitch : public SwitchCgiDemo
{
public:
    explicit DemoSwitch(const DeviceItem &record);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

protected:
    std::optional<QByteArray> page(const QString &host, const QString &path) override;
    HttpResponse take(const QString &host, const QString &path, const QMap<QString, QString> &form) override;

private:
    int takeForm(const QString &path, const QMap<QString, QString> &form);
    int takeRoutes(const QMap<QString, QString> &form);
    int takePortEdit(const QMap<QString, QString> &form);

    int m_portCount;
    Json m_pages;
};

} // namespace kelzo::kv612
