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

int g_names = 0;

} // namespace

PeerShape::PeerShape(Kind kind, quint16 port, QObject *parent) : QObject(parent), m_kind(kind)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PeerShape::onConnection);
    m_drip.setInterval(1000);
    connect(&m_drip, &QTimer::timeout, this, [this] {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_dripping))
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write("x");
    });
    if (!bindSomewhere(port) && m_problem.isEmpty())
        m_problem = QStringLiteral("no loopback address could be bound");
    if (kind == silent && m_problem.isEmpty()) {
        // One connection of its own fills the queue of a backlog of 0.
        m_filler.connectToHost(m_address, m_port);
        if (!m_filler.waitForConnected(kPeerWait_ms))
            m_problem = QStringLiteral("the accept queue of the unanswered listener could not be filled");
    }
    if (kind == unresolvedName && m_problem.isEmpty())
        silenceTheResolver();
}

PeerShape::~PeerShape()
{
    m_drip.stop();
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
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&where), size) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&where), &size) != 0) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_port = ntohs(where.sin_port);
        return true;
    }
    case refusing:
    case unresolvedName:
        // Bound without listening and without sharing: nothing else takes the port meanwhile.
        if (!m_bound.bind(address, port, QAbstractSocket::DontShareAddress))
            return false;
        m_port = m_bound.localPort();
        return true;
    case resetting:
    case acceptingSilent:
    case trickling:
        if (!m_server.listen(address, port))
            return false;
        m_port = m_server.serverPort();
        return true;
    }
    return false;
}

void PeerShape::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        if (m_kind == resetting) {
            connect(socket, &QTcpSocket::readyRead, this, [socket] {
                // No linger: the close is a reset, not an orderly end.
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket->abort();
                socket->deleteLater();
            });
            continue;
        }
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
            *head += socket->readAll();
            if (m_kind != trickling || !head->contains("\r\n\r\n") || m_dripping.contains(socket))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nx");
            m_dripping.append(socket);
            if (!m_drip.isActive())
                m_drip.start();
        });
    }
}

void PeerShape::silenceTheResolver()
{
    // A name of its own each time, so no earlier look-up is in a cache.
    m_name = QStringLiteral("tv-lounge-%1.lan").arg(++g_names);
    // Put in place once for the process: the resolver that takes the
    // questions and never answers, and the configuration that names it.
    static const QString problem = [] {
        // Only root of a namespace of its own may do so; nothing outside the
        // namespace sees it.
        if (::geteuid() != 0)
            return QStringLiteral("a name that is never answered needs the test's own user and network namespace "
                                  "(scripts/in_namespace.sh)");
        // Kept to the process's end, past the application object.
        auto *resolver = new QUdpSocket;
        if (!resolver->bind(QHostAddress::LocalHost, 53))
            return QStringLiteral("the silent resolver could not take port 53: ") + resolver->errorString();
        const QString path = QDir::temp().filePath(QStringLiteral("kelzo-silent-resolver-%1.conf").arg(::getpid()));
        QFile conf(path);
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || conf.write("nameserver 127.0.0.1\noptions timeout:2 attempts:1\n") < 0)
            return QStringLiteral("the resolver configuration could not be written: ") + conf.errorString();
        conf.close();
        if (::mount(QFile::encodeName(path).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            return QStringLiteral("the resolver configuration could not be put in place: ")
                   + QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    m_problem = problem;
}

} // namespace kelzo::test
