/*
 * Turns the candidates of a network scan into a clean list of encoders. The scan is a function
 * passed in, so the filtering in fromCandidates() can run without a network, while
 * defaultScanner() supplies the function that opens a UDP client and listens.
 */
#include "core/devices/kv751/encoder_find.h"

#include "core/data/app_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/framework/family_services.h"
#include "platform/services.h"
#include "platform/platform_services.h"

#include <algorithm>

namespace kelzo::kv751 {

// A name or model of blanks counts as missing. With neither, an address ending in .20 gives "TX
// 20".
QString Ip694FoundEncoder::label() const
{
    const QString trimmedName = name.value_or(QString()).trimmed();
    if (!trimmedName.isEmpty())
        return trimmedName;
    const QString trimmedModel = model.value_or(QString()).trimmed();
    if (!trimmedModel.isEmpty())
        return trimmedModel;
    return QStringLiteral("TX ") + address.section(QLatin1Char('.'), -1);
}

Ip694EncoderFind::Scanner Ip694EncoderFind::defaultScanner(const FamilyServices &services)
{
    // The scanner keeps these two pointers, so settings and platform must outlive it.
    AppData *settings = &services.settings();
    PlatformServices *platform = &services.platform();
    return [settings, platform]() -> QCoro::Task<QList<ip694::Ip694ScanCandidate>> {
        // Built inside the function, so each scan reads the settings anew.
        const ip694::DiscoveryBindPreference preference(*settings, platform->get<NetworkInfo>());
        const ip694::Ip694UdpClient client = co_await preference.createIp694Client();
        const QList<ip694::Ip694ScanCandidate> found = co_await client.scan(std::chrono::seconds(3));
        co_return found;
    };
}

// Takes the scanner by value: a coroutine lambda's captures live in the function object, which
// this frame keeps alive until the scan is done.
QCoro::Task<QList<Ip694FoundEncoder>> Ip694EncoderFind::scan(Scanner scanner)
{
    const QList<ip694::Ip694ScanCandidate> candidates = co_await scanner();
    co_return fromCandidates(candidates);
}

QList<Ip694FoundEncoder> Ip694EncoderFind::fromCandidates(const QList<ip694::Ip694ScanCandidate> &candidates)
{
    QList<Ip694FoundEncoder> found;
    for (const ip694::Ip694ScanCandidate &candidate : candidates) {
        // Normalised before the suffix test and the search for duplicates, so spellings of one
        // channel compare equal.
        const QString id = ip694::Ip694Allocate::normalizeChannelId(candidate.channelId);
        if (!id.endsWith(QLatin1String("-00-01")))
            continue;
        const QString address = candidate.address.value_or(QString()).trimmed();
        if (address.isEmpty())
            continue;
        Ip694FoundEncoder encoder{id, address, candidate.name, candidate.model};
        const auto same = std::find_if(found.begin(), found.end(),
                                       [&](const Ip694FoundEncoder &e) { return e.channelId == id; });
        // A later answer replaces the earlier one in its place.
        if (same != found.end())
            *same = encoder;
        else
            found << encoder;
    }
    std::stable_sort(found.begin(), found.end(), [](const Ip694FoundEncoder &a, const Ip694FoundEncoder &b) {
        // Text order puts an address ending in .10 before the same one ending in .9.
        return a.address < b.address;
    });
    return found;
}

} // namespace kelzo::kv751
