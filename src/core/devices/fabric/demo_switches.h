#pragma once

// The switches of the demo KV-735/736: each address the session names is a
// fabric switch answering the JSON CGI without a login. A switch of the
// record's list starts from the block the record keeps for it when that
// block has the switch's ports, else from a new demo switch of its model
// (inputs and outputs in pairs, four management ports); an address the list
// does not name is a switch of the record's kind. The set commands change
// what the next read answers, for the device object's life.
#include "core/common/json.h"
#include "core/devices/framework/demo_http_device.h"

#include <QHash>
#include <QString>
#include <memory>

class QUrlQuery;

namespace kelzo {
class DeviceItem;
}

namespace kelzo::fabric {

class DemoSwitches : public DemoHttpDevice
{
public:
    // `stored`: the record's settings map (its switch list and blocks).
    DemoSwitches(Json stored, int defaultPortCount);

    static std::unique_ptr<DemoEndpoint> make(const DeviceItem &record);

    // The block of the switch at `host` ("host" or "host:port"), made on its first request.
    Json &switchAt(const QString &host);

private:
    HttpResponse get(const Request &request);
    HttpResponse setPorts(Json &block, const QUrlQuery &query);
    HttpResponse setVlan(Json &block, const QUrlQuery &query);
    HttpResponse setPoe(Json &block, const QUrlQuery &query);

    Json m_stored;
    int m_defaultPortCount;
    QHash<QString, Json> m_switches;
};

} // namespace kelzo::fabric
