/*
 * Collects the records of multicast DNS answers and joins them into services. The constructor
 * fixes the watched types, learn() files records under the lower-cased key of their name, and
 * resolve() follows each instance to its SRV record and on to the host's addresses. What a join
 * lacks comes back as questions, whose answers can be learned before resolving again.
 */
#include "platform/mdns_service_table.h"

namespace kelzo::mdns {

ServiceTable::ServiceTable(const QStringList &types)
{
    for (const QString &type : types) {
        Name name = nameFromDotted(type.toUtf8());
        name.append("local");
        m_types.insert(nameKey(name), {type, name});
    }
}

QList<Question> ServiceTable::browseQuestions() const
{
    QList<Question> questions;
    for (const WatchedType &type : m_types)
        questions.append({type.name, PTR});
    return questions;
}

void ServiceTable::learn(const Message &message)
{
    if (m_instances.size() > kMaxCachedNames || m_addresses.size() > kMaxCachedNames)
        return;
    for (const Record &record : message.records) {
        if (record.ttl == 0) // a goodbye: services that leave are not reported
            continue;
        const QByteArray key = nameKey(record.name);
        switch (record.type) {
        case PTR:
            // Only instances of watched types get in. SRV, TXT and address records are kept for
            // other names too, since they may be heard before the PTR record that leads to them.
            if (m_types.contains(key) && !record.target.isEmpty())
                m_instances.insert(nameKey(record.target), {key, record.target});
            break;
        case SRV:
            // A later SRV or TXT record replaces the earlier one, while addresses add up without
            // duplicates.
            m_srv.insert(key, {record.target, record.port});
            break;
        case TXT:
            m_txt.insert(key, record.texts);
            break;
        case A:
        case AAAA: {
            QList<QHostAddress> &list = m_addresses[key];
            if (!list.contains(record.address))
                list.append(record.address);
            break;
        }
        default:
            break;
        }
    }
}

ServiceTable::Resolution ServiceTable::resolve()
{
    Resolution out;
    for (auto it = m_instances.cbegin(); it != m_instances.cend(); ++it) {
        const Name &instance = it->name;
        // The instance's first label is its name; the rest must be the type.
        if (instance.size() < 2 || nameKey(instance.mid(1)) != it->typeKey)
            continue;
        const auto srv = m_srv.constFind(it.key());
        const auto txt = m_txt.constFind(it.key());
        if (srv == m_srv.cend())
            out.missing.append({instance, SRV});
        // A missing TXT record is asked for but holds nothing back: the service goes out without
        // texts, and again later if it then differs from the reported copy.
        if (txt == m_txt.cend())
            out.missing.append({instance, TXT});
        if (srv == m_srv.cend())
            continue;
        const auto addresses = m_addresses.constFind(nameKey(srv->host));
        if (addresses == m_addresses.cend() || addresses->isEmpty()) {
            // Only A is asked for, but a learned AAAA record fills the gap as well.
            out.missing.append({srv->host, A});
            continue;
        }
        DnsSdService service;
        service.name = QString::fromUtf8(instance.first());
        service.type = m_types.value(it->typeKey).text;
        service.host = QString::fromUtf8(srv->host.join('.'));
        service.addresses = *addresses;
        service.address = addresses->first();
        service.port = srv->port;
        if (txt != m_txt.cend()) {
            for (const QByteArray &entry : *txt) {
                // Split at the first '=': "Path=/a=b" gives the key "path" and the value "/a=b",
                // "flag" gives an empty value, and "=x" has no key and is passed over.
                const qsizetype eq = entry.indexOf('=');
                const QString key = QString::fromUtf8(eq < 0 ? entry : entry.left(eq)).toLower();
                // The first occurrence of a key counts.
                if (!key.isEmpty() && !service.txt.contains(key))
                    service.txt.insert(key, eq < 0 ? QByteArray() : entry.mid(eq + 1));
            }
        }
        auto reported = m_reported.find(it.key());
        if (reported != m_reported.end() && *reported == service)
            continue;
        m_reported.insert(it.key(), service);
        out.services.append(service);
    }
    return out;
}

} // namespace kelzo::mdns
