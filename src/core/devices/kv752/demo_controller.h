#pragma once

// The KV-752 of the demo: a controller with three encoders, four decoders
// and one video wall on its telnet command line. It greets and prompts as a
// controller does and answers the KVY commands the device object sends with
// the controller's own status tables, so the framer and the parser read it
// as they read a controller; routes and names it is sent stay for the
// device object's life.
#include "core/devices/framework/demo_endpoint.h"

#include <QMap>
#include <QString>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv752 {

class DemoController : public DemoEndpoint
{
public:
    DemoController();

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    std::optional<QByteArray> lineOpened(const Line &line) override;
    QByteArray lineReceived(const Line &line, const QByteArray &bytes) override;

    // The reply text of one command line, without the prompt.
    QString answer(const QString &command);

private:
    struct Unit
    {
        QString name;
        QString ip;
        // A decoder's encoder ("000": none).
        QString source;
        QString mode;
    };

    QString status() const;
    QString wallStatus() const;
    QString search() const;
    QString decoderStatus(const QString &id) const;
    QString encoderStatus(const QString &id) const;

    QMap<QString, Unit> m_encoders;
    QMap<QString, Unit> m_decoders;
    QString m_wallSource;
    QByteArray m_partial;
};

} // namespace kelzo::kv752
