/*
 * Derives the lists of TX and RX endpoints from the discovered devices and compares the sample
 * rates of a chosen pair. A TX endpoint needs just a channel name, while an RX endpoint also needs
 * a channel number and a device with an address.
 */
#include "core/dante/dante_routing_model.h"

#include <algorithm>

namespace kelzo::dante {

namespace {

bool isRxChannel(const DanteChannel &channel)
{
    // rxEndpoints and devicesMissingRxChannels share this test, so a device with an address either
    // gives endpoints or is listed as missing them.
    return channel.id && *channel.id > 0 && !channel.name.isEmpty();
}

} // namespace

QList<DanteTxEndpoint> DanteRoutingModel::txEndpoints() const
{
    QList<DanteTxEndpoint> endpoints;
    for (const DanteDiscoveredDevice &device : m_devices) {
        for (const DanteChannel &channel : device.channels) {
            if (!channel.name.isEmpty())
                endpoints.append({device.name, channel.name});
        }
    }
    const auto sortKey = [](const DanteTxEndpoint &e) {
        return (e.deviceName + QStringLiteral(" / ") + e.channelName).toLower();
    };
    // Names that differ in case alone compare equal, and the stable sort leaves them in device
    // list order.
    std::stable_sort(endpoints.begin(), endpoints.end(),
                     [&](const DanteTxEndpoint &a, const DanteTxEndpoint &b) { return sortKey(a) < sortKey(b); });
    return endpoints;
}

QList<DanteRxEndpoint> DanteRoutingModel::rxEndpoints() const
{
    QList<DanteRxEndpoint> endpoints;
    for (const DanteDiscoveredDevice &device : m_devices) {
        if (!device.hasAddress())
            continue;
        for (const DanteChannel &channel : device.channels) {
            if (isRxChannel(channel))
                endpoints.append({device, *channel.id, channel.name});
        }
    }
    return endpoints;
}

QList<DanteDiscoveredDevice> DanteRoutingModel::devicesMissingRxChannels() const
{
    QList<DanteDiscoveredDevice> missing;
    for (const DanteDiscoveredDevice &device : m_devices) {
        // none_of is true for an empty list, so a device whose channels are not known yet is
        // reported too.
        if (device.hasAddress() && std::none_of(device.channels.begin(), device.channels.end(), isRxChannel))
            missing.append(device);
    }
    return missing;
}

std::optional<QString> sampleRateMismatchWarning(const QList<DanteDiscoveredDevice> &devices,
                                                 const DanteRxEndpoint &rx, const DanteTxEndpoint &tx)
{
    std::optional<qint64> rxRate;
    for (const DanteChannel &channel : rx.device.channels) {
        // Either the number or the name is enough for a match. A matching channel without a rate
        // does not end the search, so a later match can still supply it.
        const bool same = (channel.id && *channel.id == rx.channelId) || channel.name == rx.channelName;
        if (same && channel.sampleRate) {
            rxRate = channel.sampleRate;
            break;
        }
    }
    std::optional<qint64> txRate;
    for (const DanteDiscoveredDevice &device : devices) {
        if (device.name != tx.deviceName)
            continue;
        for (const DanteChannel &channel : device.channels) {
            if (channel.name == tx.channelName) {
                txRate = channel.sampleRate;
                break;
            }
        }
    }
    // An unknown rate on either side gives no warning; 48000 against 44100 does.
    if (rxRate && txRate && *rxRate != *txRate)
        return QStringLiteral("Sample rate mismatch: RX %1 Hz vs TX %2 Hz").arg(*rxRate).arg(*txRate);
    return std::nullopt;
}

} // namespace kelzo::dante
