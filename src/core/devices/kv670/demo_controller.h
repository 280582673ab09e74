#pragma once

// The KV-670 of the demo: a controller on its telnet port that greets with
// its banner and answers the poll's requests with the controller's frames,
// drawn from the run's demo installation (`DemoMaps`). Routes and wall
// sources it is sent change that installation, so they are read back by the
// next poll and last until the program ends; other commands get no reply,
// as from the controller.
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/framework/family_services.h"

#include <QString>
#include <memory>

namespace kelzo {
class DeviceItem;
}

namespace kelzo::kv670 {

class DemoMaps;

class DemoController : public DemoEndpoint
{
public:
    explicit DemoController(DemoMaps &maps);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record, const FamilyServices &services);

    std::optional<QByteArray> lineOpened(const Line &line) override;
    QByteArray lineReceived(const Line &line, const QByteArray &bytes) override;

    // The frame the controller sends for one command line; empty for none.
    QString answer(const QString &command);

private:
    QString routes(const char *header, const char *key) const;
    QString walls() const;
    QString units() const;
    void route(const QString &mode, const QString &tx, const QString &rx);
    void wallSource(const QString &wall, const QString &tx);

    DemoMaps &m_maps;
    QByteArray m_partial;
};

} // namespace kelzo::kv670
