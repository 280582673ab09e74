#pragma once

// One scanned address: its probe state, the user's import choices and what
// enrichment learnt about it. Shared between the list that owns it and the
// work (sweep, enrichment) that updates it.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo {
class ProductItem;
}

namespace kelzo::scanner {

enum class ScannedHostState { pending, probing, alive, unreachable };

// How a host was found: kelzoUdp over the maker's UDP protocol, tcp by a TCP
// probe (ping is set by nothing of the scanner).
enum class HostDiscoverySource { none, kelzoUdp, ping, tcp };

class ScannedHost
{
public:
    struct Init {
        std::optional<QString> existingDeviceTag = std::nullopt;
        QString password = QString();
        ScannedHostState state = ScannedHostState::pending;
        QString tag = QString();
        QString username = QStringLiteral("admin");
    };

    explicit ScannedHost(QString ip) : ip(std::move(ip)) {}
    ScannedHost(QString ip, Init init);

    QString ip;
    ScannedHostState state = ScannedHostState::pending;
    std::optional<int> latencyMs;
    std::optional<QString> existingDeviceTag;
    bool managed = false;
    std::optional<qint64> productId;
    QString tag;
    QString username = QStringLiteral("admin");
    QString password;
    HostDiscoverySource discoverySource = HostDiscoverySource::none;
    std::optional<QString> kvId;
    QList<int> openPorts;
    std::optional<QString> reverseHostname;
    std::optional<QString> macAddress;
    std::optional<QString> httpTitle;
    std::optional<QString> httpServer;
    std::optional<QString> telnetBanner;
    std::optional<QString> sshBanner;
    std::optional<QString> tlsSubject;
    QStringList catalogHints;
    bool enrichmentAttempted = false;
    bool enriching = false;
    std::optional<QDateTime> lastSeenAt;
    bool stale = false;

    bool isInDeviceList() const { return existingDeviceTag && !existingDeviceTag->isEmpty(); }
    // A mark an import acts on: marked, answering now and not a saved device
    // yet. The mark of a host that is last seen or in the list stays set, but
    // counts again only once the host answers and is not saved.
    bool holdsMark() const;
    // holdsMark, with a product and a tag.
    bool canImport() const;
    bool hasEnrichmentDetails() const;
    // Alive, not stale, and since it last answered no enrichment ran through
    // every step, or one did and found nothing: what "Enrich" works on.
    bool awaitsEnrichment() const;
    QString openPortsSummary() const;

    // The product's id and kvId; a blank tag becomes its model name, "-" and
    // the address's last octet.
    void applyProductDefaults(const ProductItem &product);
};

using ScannedHostPtr = std::shared_ptr<ScannedHost>;

} // namespace kelzo::scanner
