#pragma once

// A view over a list of discovered devices: the TX and RX endpoints the
// routing views list. It keeps the caller's list and computes anew on every call.
#include "core/dante/dante_models.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::dante {

class DanteRoutingModel
{
public:
    explicit DanteRoutingModel(QList<DanteDiscoveredDevice> devices) : m_devices(std::move(devices)) {}

    const QList<DanteDiscoveredDevice> &devices() const { return m_devices; }
    // Every named channel, sorted by device and channel name ignoring case.
    QList<DanteTxEndpoint> txEndpoints() const;
    // Numbered, named channels of devices with an address, in list order.
    QList<DanteRxEndpoint> rxEndpoints() const;
    // Devices with an address but no numbered, named channel.
    QList<DanteDiscoveredDevice> devicesMissingRxChannels() const;

private:
    QList<DanteDiscoveredDevice> m_devices;
};

// "Sample rate mismatch: RX … Hz vs TX … Hz" when both rates are known and differ.
std::optional<QString> sampleRateMismatchWarning(const QList<DanteDiscoveredDevice> &devices,
                                                 const DanteRxEndpoint &rx, const DanteTxEndpoint &tx);

} // namespace kelzo::dante
