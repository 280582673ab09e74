/*
 * Gives tests TCP peers that misbehave in one chosen way: they refuse, never answer the connect,
 * reset, stay mute, stall, trickle or pour a body slowly. The PeerShape constructor wires the
 * timers, binds the port for its kind and leaves any failure as text in m_problem. From then on
 * the event loop drives it: onConnection() sets up each accepted socket, and the two timers feed
 * the replies that take time. Names are served by one resolver for the whole process, made at
 * first use, which puts its own configuration over the system's.
 */
#include "peers/peer_shapes.h"

#include "support/wait_task.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelzo::test {

namespace {

// Shared by the whole process, so two peers never get the same name.
int g_names = 0;
// How long the resolver's clients wait for an answer that never comes.
int g_resolverWait_s = 2;

// The resolver of the test's namespace: the names given it are answered with
// their addresses (A records; no AAAA), and every other question gets no
// answer at all, as a resolver that has gone away.
class TestResolver : public QObject
{
public:
    // The first call does the whole set-up. If that fails, problem() keeps the reason for the rest
    // of the process, as nothing tries again.
    static TestResolver &instance()
    {
        // Kept to the process's end, past the application object.
        static TestResolver *resolver = new TestResolver;
        return *resolver;
    }
    const QString &problem() const { return m_problem; }
    // Names are kept in lower case and looked up the same way, because case does not count in DNS.
    // Giving a name again replaces its addresses.
    void give(const QString &name, const QList<QHostAddress> &addresses) { m_names.insert(name.toLower(), addresses); }

private:
    TestResolver()
    {
        // Only root of a namespace of its own may do so; nothing outside the
        // namespace sees it.
        if (::geteuid() != 0) {
            m_problem = QStringLiteral("a name of the test's own needs the test's own user and network namespace "
                                       "(scripts/in_namespace.sh)");
            return;
        }
        // A nameserver line in the resolver configuration carries no port, so the standard port 53
        // has to be free here.
        if (!m_socket.bind(QHostAddress::LocalHost, 53)) {
            m_problem = QStringLiteral("the test's resolver could not take port 53: ") + m_socket.errorString();
            return;
        }
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] { answer(); });
        const QString path = QDir::temp().filePath(QStringLiteral("kelzo-test-resolver-%1.conf").arg(::getpid()));
        QFile conf(path);
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || conf.write("nameserver 127.0.0.1\noptions timeout:" + QByteArray::number(g_resolverWait_s)
                              + " attempts:1\n")
                   < 0) {
            m_problem = QStringLiteral("the resolver configuration could not be written: ") + conf.errorString();
            return;
        }
        // Closing writes out what QFile still buffers, so the file is whole before it is put in
        // place.
        conf.close();
        // A bind mount lays the file over /etc/resolv.conf without changing the one beneath. The
        // file system type and data are ignored for such a mount, hence the null pointers.
        if (::mount(QFile::encodeName(path).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            m_problem = QStringLiteral("the resolver configuration could not be put in place: ")
                        + QString::fromLocal8Bit(std::strerror(errno));
    }

    void answer()
    {
        while (m_socket.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port = 0;
            QByteArray query(int(m_socket.pendingDatagramSize()), Qt::Uninitialized);
            const qint64 size = m_socket.readDatagram(query.data(), query.size(), &from, &port);
            // A DNS header is 12 bytes. A failed read gives -1 and is passed over here too.
            if (size < 12)
                continue;
            query.truncate(int(size));
            // The question: labels up to the root, then its type and class.
            QStringList labels;
            // For "ab.lan" the labels start at 12 and 15 and the closing zero byte is at 19. Type
            // and class take 20 to 23, so the question ends at 24, which is at + 5.
            int at = 12;
            while (at < query.size() && quint8(query[at]) != 0) {
                const int length = quint8(query[at]);
                if (length > 63 || at + 1 + length > query.size())
                    break;
                labels.append(QString::fromLatin1(query.mid(at + 1, length)));
                at += 1 + length;
            }
            if (at + 5 > query.size())
                continue;
            const int questionEnd = at + 5;
            const quint16 type = quint16((quint8(query[at + 1]) << 8) | quint8(query[at + 2]));
            const auto it = m_names.constFind(labels.join(QLatin1Char('.')).toLower());
            if (it == m_names.constEnd())
                continue; // no answer at all
            // Keeping the start of the query keeps its id and question, which the client matches
            // against. Whatever followed the question is cut off, so the counts below are set
            // afresh.
            QByteArray reply = query.left(questionEnd);
            reply[2] = char(0x81); // a response, recursion wanted
            reply[3] = char(0x80); // recursion available, no error
            // Another type, such as AAAA, gets a reply with no error and no records. The client
            // then knows at once and does not wait out its timeout.
            const QList<QHostAddress> addresses = type == 1 ? *it : QList<QHostAddress>();
            const auto put16 = [&reply](int offset, quint16 value) {
                reply[offset] = char(value >> 8);
                reply[offset + 1] = char(value & 0xff);
            };
            put16(4, 1);
            put16(6, quint16(addresses.size()));
            put16(8, 0);
            put16(10, 0);
            for (const QHostAddress &address : addresses) {
                const quint32 ip = address.toIPv4Address();
                // The record does not repeat the name but points back to offset 12, where the
                // question holds it. The address goes in high byte first.
                const char record[] = {char(0xc0), 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4,
                                       char(ip >> 24), char((ip >> 16) & 0xff), char((ip >> 8) & 0xff), char(ip & 0xff)};
                reply.append(record, sizeof record);
            }
            m_socket.writeDatagram(reply, from, port);
        }
    }

    QUdpSocket m_socket;
    QString m_problem;
    QHash<QString, QList<QHostAddress>> m_names;
};

} // namespace

// The value is written into the configuration when the resolver is first made, so a call after
// that changes nothing.
void setResolverWait(int seconds)
{
    g_resolverWait_s = seconds;
}

// Returns an empty string when the name was taken, otherwise the reason the resolver could not be
// set up; the name is not kept then.
QString giveNameAddresses(const QString &name, const QList<QHostAddress> &addresses)
{
    TestResolver &resolver = TestResolver::instance();
    if (resolver.problem().isEmpty())
        resolver.give(name, addresses);
    return resolver.problem();
}

// The null address stands for "choose one", which leads to bindSomewhere().
PeerShape::PeerShape(Kind kind, quint16 port, QObject *parent) : PeerShape(kind, QHostAddress(), port, parent) {}

PeerShape::PeerShape(Kind kind, const QHostAddress &address, quint16 port, QObject *parent) : QObject(parent), m_kind(kind)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PeerShape::onConnection);
    m_drip.setInterval(1000);
    connect(&m_drip, &QTimer::timeout, this, [this] {
        // One byte a second keeps the connection busy while the 100000 bytes promised would take
        // more than a day. Sockets that have gone stay in the list and are passed over.
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_dripping))
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write("x");
    });
    m_pour.setInterval(100);
    connect(&m_pour, &QTimer::timeout, this, [this] {
        for (auto it = m_pouring.begin(); it != m_pouring.end();) {
            QTcpSocket *socket = it.key();
            // With a length of 2500, three ticks send 1024, 1024 and 452 bytes. The second slice
            // starts at offset 1024, and 1024 % 26 is 10, so its first letter is "k". This needs
            // m_steadyLength to stay the same while a body is pouring.
            const qint64 chunk = std::min<qint64>(1024, it.value());
            if (chunk > 0 && socket->state() == QAbstractSocket::ConnectedState) {
                // The body is the same bytes wherever it is cut.
                const qint64 from = m_steadyLength - it.value();
                QByteArray slice(chunk, Qt::Uninitialized);
                for (qint64 i = 0; i < chunk; ++i)
                    slice[i] = char('a' + (from + i) % 26);
                socket->write(slice);
                it.value() -= chunk;
            }
            // erase() hands back the next entry, so the iterator must not be advanced as well.
            if (it.value() <= 0 || socket->state() != QAbstractSocket::ConnectedState)
                it = m_pouring.erase(it);
            else
                ++it;
        }
        if (m_pouring.isEmpty())
            m_pour.stop();
    });
    const bool bound = address.isNull() ? bindSomewhere(port) : bindAt(address, port);
    if (!bound && m_problem.isEmpty())
        m_problem = QStringLiteral("no loopback address could be bound");
    if (kind == silent && m_problem.isEmpty()) {
        // One connection of its own fills the queue of a backlog of 0.
        m_filler.connectToHost(m_address, m_port);
        if (!m_filler.waitForConnected(kPeerWait_ms))
            m_problem = QStringLiteral("the accept queue of the unanswered listener could not be filled");
    }
    if (kind == unresolvedName && m_problem.isEmpty())
        nameTheUnresolved();
}

PeerShape::~PeerShape()
{
    m_drip.stop();
    m_pour.stop();
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_dripping))
        if (socket)
            socket->abort();
    m_filler.abort();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PeerShape::bindSomewhere(quint16 port)
{
    if (port == 0)
        return bindAt(QHostAddress(QHostAddress::LocalHost), 0);
    for (int attempt = 0; attempt < 20; ++attempt) {
        QRandomGenerator *random = QRandomGenerator::global();
        const QHostAddress address(QStringLiteral("127.%1.%2.%3")
                                       .arg(random->bounded(1, 255))
                                       .arg(random->bounded(0, 256))
                                       .arg(random->bounded(2, 255)));
        if (bindAt(address, port))
            return true;
    }
    return false;
}

bool PeerShape::bindAt(const QHostAddress &address, quint16 port)
{
    m_address = address;
    switch (m_kind) {
    case silent: {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(address.toIPv4Address());
        where.sin_port = htons(port);
        socklen_t size = sizeof where;
        // The order counts: getsockname() comes last and writes the port really bound back into
        // the structure, which is how a request for port 0 learns its number.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&where), size) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&where), &size) != 0) {
            if (m_fd >= 0)
                ::close(m_fd);
            // bindSomewhere() may try again with another address, and the destructor closes any
            // descriptor that is not negative, so a closed one must not stay here.
            m_fd = -1;
            return false;
        }
        m_port = ntohs(where.sin_port);
        return true;
    }
    // With no listener behind the port, the system itself refuses the connects. The unresolved
    // name holds a port in the same way, though its clients should already fail at the look-up.
    case refusing:
    case unresolvedName:
        // Bound without listening and without sharing: nothing else takes the port meanwhile.
        if (!m_bound.bind(address, port, QAbstractSocket::DontShareAddress))
            return false;
        m_port = m_bound.localPort();
        return true;
    case resetting:
    case droppingAtAccept:
    case acceptingSilent:
    case trickling:
    case stallingAfterByte:
    case steady:
        if (!m_server.listen(address, port))
            return false;
        m_port = m_server.serverPort();
        return true;
    }
    return false;
}

void PeerShape::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        // The server owns the sockets it hands out; from here on they belong to the peer.
        socket->setParent(this);
        if (m_kind == droppingAtAccept) {
            // A moment after the connect, so the client has seen it made.
            QTimer::singleShot(20, socket, [socket] {
                // Linger switched on with a time of zero turns the close into a reset. It has to
                // be set before abort(), which gives up the descriptor.
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
        if (m_kind == resetting) {
            // The reset waits for the client's first bytes, so the client sees its connection
            // break after it has begun to send.
            connect(socket, &QTcpSocket::readyRead, this, [socket] {
                // No linger: the close is a reset, not an orderly end.
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
        // The two resetting kinds have left the loop by now, so m_closed does not count their
        // connections, while m_connections does.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++m_closed;
            m_pouring.remove(socket);
        });
        // The request may come in pieces, even with the blank line cut in two, so the bytes are
        // gathered until its end is seen. Both values are shared pointers because the handler
        // outlives this pass of the loop.
        auto head = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head, answered] {
            *head += socket->readAll();
            // Once answered, further bytes on the same connection get no second reply.
            if (*answered || !head->contains("\r\n\r\n"))
                return;
            switch (m_kind) {
            case trickling:
                *answered = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nx");
                m_dripping.append(socket);
                if (!m_drip.isActive())
                    m_drip.start();
                break;
            case stallingAfterByte:
                *answered = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nx");
                break;
            case steady:
                *answered = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(m_steadyLength) + "\r\n\r\n");
                // The head goes out at once and the body starts with a later tick of the timer.
                m_pouring.insert(socket, m_steadyLength);
                if (!m_pour.isActive())
                    m_pour.start();
                break;
            // The mute kind ends up here: it reads the request, never replies and leaves the
            // connection open.
            default:
                break;
            }
        });
    }
}

// Gives what a client should have received from the steady kind, so the letters must follow the
// same rule as the slices sent by the timer. For 28 bytes it is the alphabet followed by "ab".
QByteArray PeerShape::steadyBody(qint64 bytes)
{
    QByteArray body;
    body.reserve(bytes);
    for (qint64 i = 0; i < bytes; ++i)
        body.append(char('a' + i % 26));
    return body;
}

void PeerShape::nameTheUnresolved()
{
    // A name of its own each time, so no earlier look-up is in a cache; the
    // test's resolver answers nothing of it.
    m_name = QStringLiteral("tv-lounge-%1.lan").arg(++g_names);
    // Asking for the instance is what puts the resolver in place. The name is never given to it,
    // so a look-up runs into the configured timeout.
    m_problem = TestResolver::instance().problem();
}

} // namespace kelzo::test
