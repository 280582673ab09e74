#include "core/tools/network_scanner/scanned_host.h"

#include "core/data/product_item.h"
#include "core/tools/network_scanner/service_names.h"

namespace kelzo::scanner {

ScannedHost::ScannedHost(QString ip, Init init)
    : ip(std::move(ip)), state(init.state), existingDeviceTag(std::move(init.existingDeviceTag)),
      tag(std::move(init.tag)), username(std::move(init.username)), password(std::move(init.password))
{
}

bool ScannedHost::holdsMark() const
{
    return managed && !isInDeviceList() && !stale && state == ScannedHostState::alive;
}

bool ScannedHost::canImport() const
{
    return holdsMark() && productId.has_value() && !tag.trimmed().isEmpty();
}

bool ScannedHost::hasEnrichmentDetails() const
{
    return !openPorts.isEmpty() || reverseHostname || macAddress || httpTitle || httpServer || telnetBanner ||
           sshBanner || tlsSubject || !catalogHints.isEmpty();
}

bool ScannedHost::awaitsEnrichment() const
{
    return state == ScannedHostState::alive && !stale && (!enrichmentAttempted || !hasEnrichmentDetails());
}

QString ScannedHost::openPortsSummary() const
{
    return ServiceNames::summarizePorts(openPorts);
}

void ScannedHost::applyProductDefaults(const ProductItem &product)
{
    productId = product.id;
    kvId = product.kvId;
    if (tag.trimmed().isEmpty())
        tag = product.modelName + QStringLiteral("-") + ip.section(u'.', -1);
}

} // namespace kelzo::scanner
