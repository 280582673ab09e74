#pragma once

// What the agent's scan tools do with the application: probe one /24 for
// hosts that accept a TCP connection, and turn named hosts into device
// records through the scanner's importer.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"
#include "core/tools/network_scanner/ip_range.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo {

class DeviceData;
class ProductData;

class McpScanOperations
{
public:
    static constexpr int kDefaultTimeout_ms = 900;
    static constexpr int kMinTimeout_ms = 50;
    static constexpr int kMaxTimeout_ms = 5000;
    static constexpr int kConcurrency = 24;

    McpScanOperations(DeviceData &devices, ProductData &catalog) : m_devices(devices), m_catalog(catalog) {}

    // Raises "scan_bad_range" for anything but a /24, and "bad_args" for a
    // time-out outside 50–5,000 ms. Once the call's client has gone no
    // further host is probed, and the scan ends with an error.
    QCoro::Task<Json> scanSubnet(QString range, std::optional<qint64> timeout_ms, McpCall call);
    // A bad host entry is reported in "errors" and the others go on; hosts
    // another import stored while this one ran are named in
    // "skipped_stored_meanwhile". Once the call's client has gone no further
    // batch is written, and the import ends with an error; what it stored
    // stays stored.
    QCoro::Task<Json> scanImportDevices(bool execute, QList<Json> hosts, McpCall call = {});

    // "x.y.z", "x.y.z.w" or "x.y.z.w/24" (already trimmed) → x.y.z.1 to x.y.z.254.
    static std::optional<scanner::IpRange> parseScanRange(const QString &text);

private:
    DeviceData &m_devices;
    ProductData &m_catalog;
};

} // namespace kelzo
