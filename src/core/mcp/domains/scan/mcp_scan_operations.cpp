/*
 * Scans one /24 for hosts and turns host entries named by the agent into device records. A scan
 * goes from text to range to address list, then through the scan service, and keeps the hosts
 * found alive. An import first builds a draft from each usable entry and collects an error for
 * each of the others; only with execute do the drafts reach the importer. Both paths share an
 * abort object tied to the client's connection, and both throw instead of returning a partial
 * result once the work was stopped.
 */
#include "core/mcp/domains/scan/mcp_scan_operations.h"

#include "core/add_edit/device_form_rules.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/mcp/mcp_protocol.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/scan_abort.h"

#include <QRegularExpression>

namespace kelzo {

using scanner::DeviceImportDraft;
using scanner::DeviceImportResult;
using scanner::IpRange;
using scanner::ScannedHost;
using scanner::ScannedHostPtr;
using scanner::ScannedHostState;

namespace {

// The text form of a member; none when it is absent or null.
std::optional<QString> memberText(const Json &map, const char *key)
{
    // A string comes back without its JSON quotes and other values as their JSON text, so a
    // numeric kv_id of 12 reads as "12". An empty string is a present value, which matters to
    // callers that use value_or: their default does not replace it.
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

Json scanResult(const QStringList &addresses, const QList<ScannedHostPtr> &scanned, int timeout_ms)
{
    Json hosts = Json::array();
    for (const ScannedHostPtr &host : scanned) {
        // Hosts in other states are left out of the list but still count in "scanned", which is
        // the number of addresses: 254 addresses with 3 alive give scanned 254 and alive_count 3.
        if (host->state != ScannedHostState::alive)
            continue;
        // A host without a measured latency gets an explicit null, so the key is present in each
        // entry.
        hosts.push_back(Json{{"ip", host->ip},
                             {"latency_ms", host->latencyMs ? Json(*host->latencyMs) : Json()},
                             {"tag", ""},
                             {"discovery", "tcp"}});
    }
    return Json{{"scanned", addresses.size()},
                {"alive_count", hosts.size()},
                {"prefix", "/24"},
                {"timeout_ms", timeout_ms},
                {"hosts", hosts}};
}

// Fires when the call's client goes.
std::shared_ptr<scanner::ScanAbort> abortOnLeave(const McpCall &call)
{
    // The state is checked before connecting because a signal sent earlier would not reach a new
    // connection. With no clientGone latch and a call not yet abandoned, nothing here fires the
    // abort and the work runs to its end. The abort object is the connection's context, so the
    // connection ends with it and a late signal finds no dangling receiver.
    auto abort = std::make_shared<scanner::ScanAbort>();
    if (call.abandoned())
        abort->fire();
    else if (call.clientGone)
        QObject::connect(call.clientGone.get(), &SignalLatch::released, abort.get(), &scanner::ScanAbort::fire);
    return abort;
}

// Shows what an import would take without touching the device list. The drafts carry a username
// and password, but neither is copied into the preview.
Json previewResult(const QList<DeviceImportDraft> &drafts, const QStringList &errors)
{
    Json list = Json::array();
    for (const DeviceImportDraft &draft : drafts)
        list.push_back(Json{{"ip", draft.host->ip},
                            {"tag", draft.host->tag},
                            {"kv_id", draft.product.kvId},
                            {"display_name", draft.product.displayName}});
    return Json{{"would_import", drafts.size()}, {"errors", errors}, {"drafts", list}};
}

// Joins the errors found while reading the entries with those from the importer, so the agent gets
// one list, entry errors first.
Json importResult(const DeviceImportResult &result, const QStringList &errors)
{
    return Json{{"imported", result.imported},
                {"skipped", result.skipped},
                {"failed", result.failed},
                {"errors", errors + result.errors},
                {"skipped_stored_meanwhile", result.storedMeanwhile}};
}

} // namespace

std::optional<IpRange> McpScanOperations::parseScanRange(const QString &text)
{
    static const QRegularExpression base(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
    static const QRegularExpression quad(QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    if (text.contains(u'/')) {
        const QStringList parts = text.split(u'/');
        bool isNumber = false;
        if (parts.size() != 2 || parts[1].toInt(&isNumber) != 24 || !isNumber)
            return std::nullopt;
        // The host part of the address does not matter.
        return quad.match(parts[0]).hasMatch() ? IpRange::localSubnetFromHost(parts[0]) : std::nullopt;
    }
    if (base.match(text).hasMatch())
        return IpRange{text + QStringLiteral(".1"), text + QStringLiteral(".254")};
    return quad.match(text).hasMatch() ? IpRange::localSubnetFromHost(text) : std::nullopt;
}

// Range and timeout are both checked before the first probe, so a bad argument costs no network
// traffic. The parameters are taken by value because the coroutine outlives the caller's
// expression.
QCoro::Task<Json> McpScanOperations::scanSubnet(QString range, std::optional<qint64> timeout_ms, McpCall call)
{
    const std::optional<IpRange> parsed = parseScanRange(range.trimmed());
    if (!parsed)
        throw McpAppContextException(QStringLiteral("scan_bad_range"),
                                     QStringLiteral("Invalid subnet/base (only /24 supported): ") + range);
    const std::optional<QStringList> addresses = IpRange::enumerate(parsed->start, parsed->end);
    if (!addresses)
        throw McpAppContextException(QStringLiteral("scan_bad_range"), QStringLiteral("Range too large or invalid"));
    const qint64 timeout = timeout_ms.value_or(kDefaultTimeout_ms);
    if (timeout < kMinTimeout_ms || timeout > kMaxTimeout_ms)
        throw McpAppContextException(QStringLiteral("bad_args"),
                                     QStringLiteral("timeout_ms must be from %1 to %2").arg(kMinTimeout_ms).arg(kMaxTimeout_ms));

    scanner::HostProbe::Options options;
    // The bounds were checked as 64-bit numbers just above, so this narrowing cannot change the
    // value.
    options.timeout_ms = int(timeout);
    auto probe = [options](QString host) { return scanner::HostProbe::probe(std::move(host), options); };
    scanner::NetworkScanService::ScanArgs args;
    args.concurrency = kConcurrency;
    args.probe = probe;
    args.abort = abortOnLeave(call);
    // Kept apart from args, which is moved into the scan below, because the abort is asked again
    // after the wait.
    const std::shared_ptr<const scanner::ScanAbort> abort = args.abort;
    scanner::NetworkScanService service;
    QCoro::Task<QList<ScannedHostPtr>> scanning = service.scan(*addresses, std::move(args));
    const QList<ScannedHostPtr> scanned = co_await std::move(scanning);
    // Hosts found before the abort are dropped: a partial list would look like a complete scan in
    // which the other addresses did not answer.
    if (abort->fired())
        throw McpToolException(QStringLiteral("The scan stopped: its client has gone"));
    co_return scanResult(*addresses, scanned, int(timeout));
}

// Entries are handled one by one, and a bad one adds an error and is skipped: three hosts of which
// one lacks an address give two drafts and one error. The same address named twice gives two
// drafts, as nothing here compares entries with each other.
QCoro::Task<Json> McpScanOperations::scanImportDevices(bool execute, QList<Json> hosts, McpCall call)
{
    QStringList errors;
    QList<DeviceImportDraft> drafts;
    for (const Json &entry : std::as_const(hosts)) {
        const QString ip = memberText(entry, "ip").value_or(QString()).trimmed();
        if (ip.isEmpty()) {
            errors.append(QStringLiteral("host missing ip"));
            continue;
        }
        // The address a device is added with, as kv2_add_device takes it.
        if (const QString bad = ipAddressError(ip); !bad.isEmpty()) {
            errors.append(ip + QStringLiteral(": ") + bad);
            continue;
        }
        ScannedHost::Init init;
        // Alive is assumed from the agent's word; no probe is made here, so an import does not
        // need a scan before it.
        init.state = ScannedHostState::alive;
        // The address stands in for a missing or null tag only; a tag given as "" stays empty.
        init.tag = memberText(entry, "tag").value_or(ip).trimmed();
        // The scanner's default user; no password ships with the program.
        init.username = memberText(entry, "username").value_or(ScannedHost(QString()).username);
        init.password = memberText(entry, "password").value_or(QString());
        auto host = std::make_shared<ScannedHost>(ip, init);
        host->discoverySource = scanner::HostDiscoverySource::none;

        // "kv_id" wins over "kvId", which is read only when the first is absent or null. An empty
        // "kv_id" therefore does not fall back and goes to the lookup as it is.
        std::optional<QString> kvId = memberText(entry, "kv_id");
        if (!kvId)
            kvId = memberText(entry, "kvId");
        // Points into the catalogue's own list. It is used only within this pass of the loop,
        // which has no co_await, so no other code on this thread can change the list in between.
        const ProductItem *product = nullptr;
        if (kvId)
            for (const ProductItem &candidate : std::as_const(m_catalog.allProducts))
                if (candidate.kvId == *kvId) {
                    product = &candidate;
                    break;
                }
        // Covers both a missing id and one the catalogue does not know; without a product there
        // are no defaults to apply and no draft to build.
        if (!product) {
            errors.append(ip + QStringLiteral(": kv_id required / no product match"));
            continue;
        }
        host->applyProductDefaults(*product);
        host->managed = true;
        drafts.append(DeviceImportDraft{host, *product});
    }
    // The preview returns after the full check of the entries, so it shows the same drafts and
    // entry errors that a live call would start from.
    if (!execute)
        co_return previewResult(drafts, errors);
    scanner::DeviceListImporter importer(m_devices);
    // The abort is made only now, and it looks at the call's state first, so a client that has
    // already gone stops the import too.
    QCoro::Task<DeviceImportResult> importing = importer.importDrafts(drafts, abortOnLeave(call));
    const DeviceImportResult result = co_await std::move(importing);
    // A stopped import throws, so the error lists are not returned; the message gives the stored
    // count instead, such as 20 of 50.
    if (result.stopped)
        throw McpToolException(QStringLiteral("The import stopped: its client has gone; %1 of %2 hosts were stored")
                                   .arg(result.imported)
                                   .arg(drafts.size()));
    co_return importResult(result, errors);
}

} // namespace kelzo
