#include "core/devices/ip694/ip694_scan_parser.h"

#include "core/common/ipv4_text.h"
#include "core/devices/ip694/ip694_allocate.h"

#include <QHash>
#include <QRegularExpression>

namespace kelzo::ip694 {

namespace {

// The text form of a JSON value: strings as they are, anything else as JSON.
QString valueText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return toJsonText(value);
}

// The first of the keys that is present and not null.
const Json *firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

std::optional<QString> nonEmpty(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    const QString text = valueText(*it).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> Ip694ScanParser::extractIp(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = valueText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression bracketed(QStringLiteral("\\[(?:::)?(\\d{1,3}(?:\\.\\d{1,3}){3})\\]"));
    const QRegularExpressionMatch m = bracketed.match(text);
    if (m.hasMatch())
        return m.captured(1);
    QString rest = text;
    rest.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    rest = rest.section(QLatin1Char('|'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    if (hasDottedQuadShape(rest))
        return rest;
    return std::nullopt;
}

std::optional<Ip694ScanCandidate> Ip694ScanParser::fromMap(const Json &object, const QString &senderIp)
{
    const Json *id = firstPresent(object, {"mac", "channel", "id"});
    if (!id)
        return std::nullopt;
    const QString idText = valueText(*id);
    if (idText.isEmpty())
        return std::nullopt;
    Ip694ScanCandidate c;
    c.channelId = Ip694Allocate::normalizeChannelId(idText);
    if (c.channelId.isEmpty())
        return std::nullopt;

    if (const Json *address = firstPresent(object, {"ip", "addr", "sip"}))
        c.address = extractIp(*address);
    if (!c.address) {
        const auto extra = object.find("additional param");
        if (extra != object.end() && extra->is_object()) {
            const auto ip = extra->find("ip");
            if (ip != extra->end())
                c.address = extractIp(*ip);
            else if (const auto addr = extra->find("addr"); addr != extra->end())
                c.address = extractIp(*addr);
        }
    }
    if (!c.address && !senderIp.isEmpty())
        c.address = senderIp;

    const auto type = object.find("type");
    if (type != object.end() && type->is_number_integer()) {
        c.deviceType = type->get<qint64>();
    } else {
        bool ok = false;
        const qint64 parsed = (type == object.end() ? QString() : valueText(*type)).toLongLong(&ok);
        if (ok)
            c.deviceType = parsed;
    }

    if (const Json *eth = firstPresent(object, {"eth", "ethmac", "eth_mac"}); eth && eth->is_string()) {
        const QString mac = valueText(*eth).toLower();
        if (!mac.isEmpty())
            c.ethMac = mac;
    }
    c.name = nonEmpty(object, "name");
    c.model = nonEmpty(object, "model");
    return c;
}

QList<Ip694ScanCandidate> Ip694ScanParser::parsePayload(const Json &reply, const QString &senderIp)
{
    QList<const Json *> objects;
    if (reply.is_object()) {
        objects << &reply;
        for (const char *key : {"devices", "nodes", "list", "report"}) {
            const auto it = reply.find(key);
            if (it == reply.end())
                continue;
            if (it->is_array()) {
                for (const Json &element : *it)
                    if (element.is_object())
                        objects << &element;
            } else if (it->is_object()) {
                objects << &*it;
            }
        }
    }
    QList<Ip694ScanCandidate> out;
    QSet<QString> seen;
    for (const Json *object : std::as_const(objects)) {
        const auto c = fromMap(*object, senderIp);
        if (!c || seen.contains(c->channelId))
            continue;
        seen.insert(c->channelId);
        out << *c;
    }
    return out;
}

QList<Ip694ScanCandidate> Ip694ScanParser::merge(const QList<Ip694ScanCandidate> &candidates)
{
    QList<Ip694ScanCandidate> out;
    QHash<QString, qsizetype> at;
    for (const Ip694ScanCandidate &c : candidates) {
        const QString key = Ip694Allocate::normalizeChannelId(c.channelId);
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, out.size());
            out << c;
        } else {
            out[*it] = c;
        }
    }
    return out;
}

} // namespace kelzo::ip694
