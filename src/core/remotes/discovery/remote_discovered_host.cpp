/*
 * Turns a host record into the texts a list shows and into the JSON object the cache stores, and
 * reads that object back. Only address, port, name, model, serial and the time seen make the round
 * trip; a record read back has `cached` as its sole source, and its reachability and tag are
 * unset. Reading is strict about the types of the descriptive fields but lenient about the time.
 */
#include "core/remotes/discovery/remote_discovered_host.h"

#include "platform/kelzo_exception.h"

#include <QStringList>
#include <Qt>

namespace kelzo::discovery {

namespace {

QString trimmedOf(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// A missing key and a JSON null both give nullopt, while an empty string stays a set, empty value.
// The exception for another type reaches RemoteDiscoveryCache::decode, which then gives up the
// whole stored list.
std::optional<QString> optionalText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw KelzoException(QStringLiteral("discovery cache: \"%1\" is not text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString RemoteDiscoveredHost::displayLabel() const
{
    const QString trimmedName = trimmedOf(name);
    if (!trimmedName.isEmpty())
        return trimmedName;
    const QString trimmedModel = trimmedOf(model);
    if (!trimmedModel.isEmpty())
        return trimmedModel;
    return ip;
}

bool RemoteDiscoveredHost::isAlreadyAdded() const
{
    return addedTag && !addedTag->isEmpty();
}

// Port 8001, serial "AB12", name "Den", model "Q80", cached only and reachable false give
// "<ip>:8001 · AB12 · Q80 · recent · not responding".
QString RemoteDiscoveredHost::subtitle() const
{
    QStringList parts;
    parts << (port ? QStringLiteral("%1:%2").arg(ip).arg(*port) : ip);
    const QString trimmedSerial = trimmedOf(serial);
    if (!trimmedSerial.isEmpty())
        parts << trimmedSerial;
    if (model && !model->isEmpty() && model != name)
        parts << *model;
    if (addedTag && !addedTag->isEmpty())
        parts << QStringLiteral("in app as ") + *addedTag;
    const RemoteDiscoverySources live = RemoteDiscoverySource::ssdp | RemoteDiscoverySource::mdns
                                        | RemoteDiscoverySource::zuze | RemoteDiscoverySource::probed;
    // `saved` is not among the live sources, so a host that is both cached and saved still counts
    // as recent.
    if (sources.testFlag(RemoteDiscoverySource::cached) && !(sources & live))
        parts << QStringLiteral("recent");
    if (reachable)
        parts << (*reachable ? QStringLiteral("reachable") : QStringLiteral("not responding"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

// Because unset means keep, a name or port can be replaced but not cleared here. `sources` is
// replaced as a whole, so a caller that wants to add a flag has to pass the old ones too.
RemoteDiscoveredHost RemoteDiscoveredHost::copyWith(std::optional<bool> newReachable, const Changes &changes) const
{
    RemoteDiscoveredHost copy = *this;
    copy.reachable = newReachable;
    if (changes.port)
        copy.port = changes.port;
    if (changes.name)
        copy.name = changes.name;
    if (changes.model)
        copy.model = changes.model;
    if (changes.serial)
        copy.serial = changes.serial;
    if (changes.sources)
        copy.sources = *changes.sources;
    return copy;
}

RemoteDiscoveredHost RemoteDiscoveredHost::fromCacheJson(const Json &map, const QString &kind)
{
    RemoteDiscoveredHost host;
    host.kvId = kind;
    host.sources = RemoteDiscoverySource::cached;
    if (const auto seen = map.find("lastSeen"); seen != map.end() && seen->is_string()) {
        const QString text = QString::fromStdString(seen->get<std::string>());
        if (!text.isEmpty()) {
            QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!parsed.isValid())
                parsed = QDateTime::fromString(text, Qt::ISODate);
            // Text without a zone is read as local time before the conversion. toCacheJson writes
            // UTC with its "Z", so its own stamps come back unchanged.
            if (parsed.isValid())
                host.lastSeen = parsed.toUTC();
        }
    }
    // A missing address does not throw; it leaves `ip` empty, and decode skips such a record.
    host.ip = optionalText(map, "ip").value_or(QString());
    if (const auto port = map.find("port"); port != map.end() && !port->is_null()) {
        if (!port->is_number_integer())
            throw KelzoException(QStringLiteral("discovery cache: \"port\" is not a whole number"));
        host.port = port->get<int>();
    }
    host.name = optionalText(map, "name");
    host.model = optionalText(map, "model");
    host.serial = optionalText(map, "serial");
    return host;
}

Json RemoteDiscoveredHost::toCacheJson(const QDateTime &seenUtc) const
{
    Json object = Json::object();
    object["ip"] = ip;
    if (port)
        object["port"] = *port;
    if (name)
        object["name"] = *name;
    if (model)
        object["model"] = *model;
    if (serial)
        object["serial"] = *serial;
    object["lastSeen"] = seenUtc.toUTC().toString(Qt::ISODateWithMs);
    return object;
}

} // namespace kelzo::discovery
