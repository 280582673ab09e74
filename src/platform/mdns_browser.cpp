/*
 * Keeps one multicast socket per browse and runs two flows over it from the event loop. Browse
 * queries repeat at growing intervals, while incoming responses feed the service table, which
 * yields resolved services to report and questions still open. Those questions are gathered for a
 * moment and sent together, and their answers come back through the same reading path. Timers,
 * socket and table belong to the browse object and are used without locks, so it has to stay on
 * one thread.
 */
#include "platform/mdns_browser.h"

#include "platform/kelzo_exception.h"
#include "platform/mdns_message.h"
#include "platform/mdns_service_table.h"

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

class MdnsBrowse : public DnsSdBrowse
{
public:
    // The socket comes first: if it throws, startBrowse() fails and no browse exists. The first
    // query waits for the event loop, which gives the caller time to connect to serviceResolved.
    explicit MdnsBrowse(const QStringList &types) : m_table(types)
    {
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
    void openSocket()
    {
        // Port 5353 shared with any responder on this machine hears the
        // announcements too; where it cannot be had, answers come back to
        // our own port (the one-shot form of the protocol).
        if (!m_socket.bind(QHostAddress::AnyIPv4, kMdnsPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
            && !m_socket.bind(QHostAddress::AnyIPv4, 0))
            throw KelzoException(QStringLiteral("DNS-SD browsing unavailable: ") + m_socket.errorString());
        // Lets responders on this same machine hear the queries too.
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
            // Only interfaces that joined the group are kept, and send() uses just these. The list
            // is made once, so an interface that comes up later is not part of this browse.
            if (hasIpv4 && m_socket.joinMulticastGroup(kMdnsGroup, iface))
                m_interfaces.append(iface);
        }
        if (m_interfaces.isEmpty())
            throw KelzoException(QStringLiteral("DNS-SD browsing unavailable: no network interface that can multicast"));
        connect(&m_socket, &QUdpSocket::readyRead, this, &MdnsBrowse::readDatagrams);
    }

    void send(const QByteArray &packet)
    {
        // A multicast datagram leaves by one interface only, so the packet is sent once for each.
        for (const QNetworkInterface &iface : std::as_const(m_interfaces)) {
            m_socket.setMulticastInterface(iface);
            m_socket.writeDatagram(packet, kMdnsGroup, kMdnsPort);
        }
    }

    void sendBrowseQueries()
    {
        send(mdns::buildQuery(m_table.browseQuestions()));
        // The waits run 1, 2, 4, 8, 16, 32 seconds and then stay at 60, since 64 is over the
        // limit.
        m_queryIntervalMs = m_queryIntervalMs == 0 ? 1000 : std::min(m_queryIntervalMs * 2, kMaxQueryIntervalMs);
        m_queryTimer.start(m_queryIntervalMs);
    }

    void ask(const mdns::Question &question)
    {
        // The name key is lower-cased, so spellings that differ only in case count as one
        // question; the type keeps SRV and TXT of one name apart.
        const QByteArray key = mdns::nameKey(question.name) + QByteArray::number(question.type);
        auto asked = m_asked.find(key);
        if (asked != m_asked.end() && !asked->hasExpired(kFollowUpRepeatMs))
            return;
        // Bounds the memory that names from the network can take. Forgetting the times costs no
        // more than a question repeated early.
        if (m_asked.size() >= mdns::ServiceTable::kMaxCachedNames)
            m_asked.clear();
        m_asked[key].start();
        m_followUps.append(question);
        // A running timer is not restarted, or a steady flow of new questions could put off the
        // sending again and again.
        if (!m_followUpTimer.isActive())
            m_followUpTimer.start();
    }

    void sendFollowUps()
    {
        // Small packets: a few questions each.
        while (!m_followUps.isEmpty()) {
            // Twenty questions go out as packets of 8, 8 and 4.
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
            // Drops malformed packets and queries, among them our own that loop back.
            if (!message || !message->response)
                continue;
            m_table.learn(*message);
        }
        // Resolved once after all waiting datagrams are learned, so that records spread over
        // several packets count together before anything is asked for.
        const mdns::ServiceTable::Resolution resolution = m_table.resolve();
        // Asking comes before reporting: a receiver that calls stop() then also stops the
        // follow-up timer started here.
        for (const mdns::Question &question : resolution.missing)
            ask(question);
        for (const DnsSdService &service : resolution.services)
            Q_EMIT serviceResolved(service);
    }

    mdns::ServiceTable m_table;
    QUdpSocket m_socket;
    QList<QNetworkInterface> m_interfaces;
    QTimer m_queryTimer;
    // Zero until the first browse query has gone out.
    int m_queryIntervalMs = 0;
    QTimer m_followUpTimer;
    QList<mdns::Question> m_followUps;
    // When each follow-up question was last asked, by name key and type.
    QHash<QByteArray, QElapsedTimer> m_asked;
};

} // namespace

// An exception from the constructor passes through to the caller, as the interface promises.
std::unique_ptr<DnsSdBrowse> MdnsBrowser::startBrowse(const QStringList &types)
{
    return std::make_unique<MdnsBrowse>(types);
}

} // namespace kelzo
