#pragma once

// The presentation system of the demo: a base unit in a meeting room with four
// wireless buttons connected and six paired, none of them sharing yet. It
// answers the web interface (sign-in, button lists, display parameters,
// reboot) and the command line (login, the sharing, volume and preview
// commands) as a unit does, and keeps
// what it is told: a button shared or stopped, the screen layout, the volume,
// the name mode; the next poll reads it back.
#include "core/common/json.h"
#include "core/devices/framework/demo_http_device.h"

#include <QStringList>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv708 {

class DemoPresentationSystem : public DemoHttpDevice
{
public:
    DemoPresentationSystem();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    std::optional<QByteArray> lineOpened(const Line &line) override;
    QByteArray lineReceived(const Line &line, const QByteArray &bytes) override;

private:
    QByteArray answerLine(const QString &command);
    HttpResponse takeParams(Json &target, const Request &request);
    // The "#button" line of the connected button whose address is `hex`; empty when none is.
    QString sharingLineFor(const QString &hex) const;

    Json m_buttons;
    Json m_screenLayout;
    Json m_homeDisplaysInfo;
    // The "#button" lines of the sharing buttons in sharing order, as
    // "button listsharing" tells them.
    QStringList m_sharing;
    int m_volume = 100;
    bool m_muted = false;
    QByteArray m_partial;
};

} // namespace kelzo::kv708
