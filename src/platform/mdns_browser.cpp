#include "platform/mdns_browser.h"

#include "platform/kelzo_exception.h"
#include "platform/mdns_message.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>
#include <algorithm>

namespace kelzo {

namespace {

const QHostAddress kMdnsGroup(QStringLiteral("224.0.0.251"));
constexpr quint16 kMdnsPort = 5353;
// Browse queries go out at once, then at growing intervals up to this.
constexpr int kMaxQueryIntervalMs = 60000;
// Questions for a missing SRV, TXT or address wait this long to go out together.
constexpr int kFollowUpDelayMs = 100;
// The same follow-up question is asked at most this often.
constexpr int kFollowUpRepeatMs = 1000;
// Bounds what a flood of adverts can make us keep.
constexpr int kMaxCachedNames = 4096;

class MdnsBrowse : public DnsSdBrowse
{
public:
    explicit MdnsBrowse(const QStringList &types)
    {
        for (const QString &type : types) {
            mdns::Name name = mdns::nameFromDotted(type.toUtf8());
            name.append("local");
            m_types.insert(mdns::nameKey(name), {type, name});
        }
        openSocket();
        m_queryTimer.setSingleShot(true);
        connect(&m_queryTimer, &QTimer::timeout, this, &MdnsBrowse::sendBrowseQueries);
        m_followUpTimer.setSingleShot(true);
        m_followUpTimer.setInterval(kFollowUpDelayMs);
        connect(&m_followUpTimer, &QTimer::timeout, this, &MdnsBrowse::sendFollowUps);
        m_queryTimer.start(0);
    }

    void stop() override
    {
        m_queryTimer.stop();
        m_followUpTimer.stop();
        m_socket.close();
    }

private:
    struct WatchedType
    {
        QString text;
        mdns::Name name;
    };
    struct Srv
    {
        mdns::Name host;
        quint16 port = 0;
    };

    void openSocket()
    {
        // Port 5353 shared with any responder on this machine hears the
        // announcements too; where it cannot be had, answers come back to
        // our own port (the one-shot form of the protocol).
        if (!m_socket.bind(QHostAddress::AnyIPv4, kMdnsPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
            && !m_socket.bind(QHostAddress::AnyIPv4, 0))
            throw KelzoException(QStringLiteral("DNS-SD browsing unavailable: ") + m_socket.errorString());
        m_socket.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        m_socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            const auto flags = iface.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanMulticast))
                continue;
            const auto entries = iface.addressEntries();
            const bool hasIpv4 = std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry &e) {
                return e.ip().protocol() == QAbstractSocket::IPv4Protocol;
            });
            if (hasIpv4 && m_socket.joinMulticastGroup(kMdnsGroup, iface))
                m_interfaces.append(iface);
        }
        if (m_interfaces.isEmpty())
            throw KelzoException(QStringLiteral("DNS-SD browsing unavailable: no network interface that can multicast"));
        connect(&m_socket, &QUdpSocket::readyRead, this, &MdnsBrowse::readDatagrams);
    }

    void send(const QByteArray &packet)
    {
        for (const QNetworkInterface &iface : std::as_const(m_interfaces)) {
            m_socket.setMulticastInterface(iface);
            m_socket.writeDatagram(packet, kMdnsGroup, kMdnsPort);
        }
    }

    void sendBrowseQueries()
    {
        QList<mdns::Question> questions;
        for (const WatchedType &type : std::as_const(m_types))
            questions.append({type.name, mdns::PTR});
        send(mdns::buildQuery(questions));
        m_queryIntervalMs = m_queryIntervalMs == 0 ? 1000 : std::min(m_queryIntervalMs * 2, kMaxQueryIntervalMs);
        m_queryTimer.start(m_queryIntervalMs);
    }

    void ask(const mdns::Name &name, quint16 type)
    {
        const QByteArray key = mdns::nameKey(name) + QByteArray::number(type);
        auto asked = m_asked.find(key);
        if (asked != m_asked.end() && !asked->hasExpired(kFollowUpRepeatMs))
            return;
        if (m_asked.size() >= kMaxCachedNames)
            m_asked.clear();
        m_asked[key].start();
        m_followUps.append({name, type});
        if (!m_followUpTimer.isActive())
            m_followUpTimer.start();
    }

    void sendFollowUps()
    {
        // Small packets: a few questions each.
        while (!m_followUps.isEmpty()) {
            const QList<mdns::Question> batch = m_followUps.mid(0, 8);
            m_followUps.remove(0, batch.size());
            send(mdns::buildQuery(batch));
        }
    }

    void readDatagrams()
    {
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_socket.receiveDatagram();
            const auto message = mdns::parseMessage(datagram.data());
            if (!message || !message->response)
                continue;
            learn(*message);
        }
        resolveKnown();
    }

    void learn(const mdns::Message &message)
    {
        if (m_instances.size() > kMaxCachedNames || m_addresses.size() > kMaxCachedNames)
            return;
        for (const mdns::Record &record : message.records) {
            if (record.ttl == 0) // a goodbye: services that leave are not reported
                continue;
            const QByteArray key = mdns::nameKey(record.name);
            switch (record.type) {
            case mdns::PTR:
                if (m_types.contains(key) && !record.target.isEmpty()) {
                    const QByteArray instanceKey = mdns::nameKey(record.target);
                    m_instances.insert(instanceKey, {key, record.target});
                }
                break;
            case mdns::SRV:
                m_srv.insert(key, {record.target, record.port});
                break;
            case mdns::TXT:
                m_txt.insert(key, record.texts);
                break;
            case mdns::A:
            case mdns::AAAA: {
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

    void resolveKnown()
    {
        for (auto it = m_instances.cbegin(); it != m_instances.cend(); ++it) {
            const mdns::Name &instance = it->name;
            // The instance's first label is its name; the rest must be the type.
            if (instance.size() < 2 || mdns::nameKey(instance.mid(1)) != it->typeKey)
                continue;
            const auto srv = m_srv.constFind(it.key());
            const auto txt = m_txt.constFind(it.key());
            if (srv == m_srv.cend())
                ask(instance, mdns::SRV);
            if (txt == m_txt.cend())
                ask(instance, mdns::TXT);
            if (srv == m_srv.cend())
                continue;
            const auto addresses = m_addresses.constFind(mdns::nameKey(srv->host));
            if (addresses == m_addresses.cend() || addresses->isEmpty()) {
                ask(srv->host, mdns::A);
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
            Q_EMIT serviceResolved(service);
        }
    }

    struct Instance
    {
        QByteArray typeKey;
        mdns::Name name;
    };

    QHash<QByteArray, WatchedType> m_types;
    QUdpSocket m_socket;
    QList<QNetworkInterface> m_interfaces;
    QTimer m_queryTimer;
    int m_queryIntervalMs = 0;
    QTimer m_followUpTimer;
    QList<mdns::Question> m_followUps;
    QHash<QByteArray, QElapsedTimer> m_asked;
    QHash<QByteArray, Instance> m_instances;
    QHash<QByteArray, Srv> m_srv;
    QHash<QByteArray, QByteArrayList> m_txt;
    QHash<QByteArray, QList<QHostAddress>> m_addresses;
    QHash<QByteArray, DnsSdService> m_reported;
};

} // namespace

std::unique_ptr<DnsSdBrowse> MdnsBrowser::startBrowse(const QStringList &types)
{
    return std::make_unique<MdnsBrowse>(types);
}

} // namespace kelzo
