// Feeds arbitrary pages of the PoE switches to the KV-652 scraper and its
// stored state to the device's reading of it. Before a line "--" is a page:
// its script declarations are read as a PoE summary and as a VLAN page, the
// masks of the latter expanded into ports. After it is the stored settings
// map (JSON), read by a device the way a page opens it, with the page's
// masks as switch 1's VLAN 101. Expanded ports ascend and lie in 1 to 64.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "platform/kelzo_exception.h"
#include "support/fuzz_services.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv652;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf("\n--\n");
    const QString page = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));

    Json summary = parseData(page, poeSummaryPattern());
    treatPoeSummary(summary);
    const Json vlan = parseData(page, vlanPagePattern());
    const Json &mask = vlan.value("PortMask", Json());
    if (mask.is_array() && mask.size() >= 2) {
        const QList<int> ports = expandMsk(bareText(mask[0]), bareText(mask[1]));
        if (!std::is_sorted(ports.begin(), ports.end())
            || std::any_of(ports.begin(), ports.end(), [](int p) { return p < 1 || p > 64; }))
            std::abort();
    }
    if (cut < 0)
        return 0;

    Json settings;
    try {
        settings = parseJson(bytes.mid(cut + 4));
    } catch (const std::exception &) {
        return 0;
    }
    if (!settings.is_object())
        return 0;
    if (settings.contains("1") && settings["1"].is_object())
        settings["1"][vlanPath(101).toStdString()] = vlan;
    Device device(fuzz::FuzzServices::instance());
    Json record = {{"id", 7}, {"tag", "PoE"}, {"ipaddr", "10.0.0.2"}, {"username", "admin"}, {"password", "admin"},
                   {"modelid", 652}, {"kvId", "652"}, {"kvIdAlt", ""}, {"displayName", "KV-652"},
                   {"modenamelist", settings.dump()}, {"portnamelist", settings.value("ports", Json::object()).dump()},
                   {"savemodelist", ""}, {"data", "{}"}, {"layoutData", ""}, {"listorder", 0}};
    try {
        device.item = DeviceItem::fromMap(record);
        device.init();
        for (const Json &port : device.inputPorts)
            device.parseConnectedPorts(port);
        for (const Json &port : device.outputPorts)
            device.parseConnectedPorts(port);
    } catch (const KelzoException &) {
        // Stored state that does not hold together is refused.
    }
    return 0;
}
