// Feeds arbitrary multicast DNS answers, one datagram after the other, to the
// DNS-SD browser's service table, then hands every service it puts together
// to the Dante and Apple TV discoveries as their browses would. Each datagram
// is two bytes of length (big-endian) and its bytes. A service always has an
// address, its first address, and a watched type; a discovered Apple TV has
// an address and a port.
#include "core/dante/dante_discovery.h"
#include "core/remotes/appletv/apple_tv_discovery.h"
#include "platform/mdns_service_table.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class FuzzBrowse : public kelzo::DnsSdBrowse
{
public:
    explicit FuzzBrowse(QStringList types) : types(std::move(types)) {}
    void stop() override {}
    QStringList types;
};

// Hands out browses that report what the fuzz target tells them to.
class FuzzBrowser : public kelzo::DnsSdBrowser
{
public:
    std::unique_ptr<kelzo::DnsSdBrowse> startBrowse(const QStringList &types) override
    {
        auto browse = std::make_unique<FuzzBrowse>(types);
        browses.append(browse.get());
        QObject::connect(browse.get(), &QObject::destroyed, browse.get(), [this, at = browse.get()] {
            browses.removeAll(at);
        });
        return browse;
    }
    void report(const kelzo::DnsSdService &service)
    {
        for (FuzzBrowse *browse : QList<FuzzBrowse *>(browses))
            if (browse->types.contains(service.type))
                Q_EMIT browse->serviceResolved(service);
    }
    QList<FuzzBrowse *> browses;
};

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QStringList types{dante::DanteDiscovery::kArcType, dante::DanteDiscovery::kChanType,
                            dante::DanteDiscovery::kCmcType, appletv::AppleTvDiscovery::kServiceType};
    mdns::ServiceTable table(types);
    QList<DnsSdService> services;
    size_t at = 0;
    while (at < size) {
        size_t length = size - at;
        if (length >= 2) {
            length = std::min<size_t>((size_t(data[at]) << 8 | data[at + 1]), size - at - 2);
            at += 2;
        }
        const QByteArray packet(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
        const std::optional<mdns::Message> message = mdns::parseMessage(packet);
        if (!message || !message->response)
            continue;
        table.learn(*message);
        const mdns::ServiceTable::Resolution resolution = table.resolve();
        for (const DnsSdService &service : resolution.services) {
            if (!types.contains(service.type) || service.addresses.isEmpty()
                || service.address != service.addresses.first() || service.name.isEmpty())
                std::abort();
        }
        services += resolution.services;
    }

    FuzzBrowser browser;
    dante::DanteDiscovery danteFinder(&browser);
    appletv::AppleTvDiscovery appleTvFinder(&browser);
    // Neither start waits for anything: both have browses when they return.
    danteFinder.start();
    appleTvFinder.start();
    for (const DnsSdService &service : std::as_const(services))
        browser.report(service);
    danteFinder.devices();
    for (const appletv::AppleTvDiscoveredDevice &device : appleTvFinder.devices())
        if (device.address.isEmpty() || device.port <= 0 || device.port > 65535)
            std::abort();
    return 0;
}
