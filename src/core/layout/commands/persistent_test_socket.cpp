#include "core/layout/commands/persistent_test_socket.h"

namespace kelzo::layout {

PersistentTestSocket::PersistentTestSocket(Options options, QObject *parent)
    : PersistentTestSocket(std::move(options), Timings{}, parent)
{
}

PersistentTestSocket::PersistentTestSocket(Options options, Timings timings, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_timings(timings), m_socket(new QTcpSocket(this)),
      m_decoder(m_options.encoding)
{
    m_connectTimer.setSingleShot(true);
    m_stepTimer.setInterval(m_timings.pollMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::connecting)
            return;
        m_state = State::closed;
        m_socket->abort();
        emit connectFailed(QStringLiteral("Connection timed out after %1 ms").arg(m_timings.connectTimeoutMs));
    });
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::handshake)
            handshakeStep();
        else if (m_state == State::readyWait)
            readyStep();
    });
    connect(m_socket, &QTcpSocket::connected, this, &PersistentTestSocket::onSocketConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &PersistentTestSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &PersistentTestSocket::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &PersistentTestSocket::onDisconnected);
}

PersistentTestSocket::~PersistentTestSocket() = default;

void PersistentTestSocket::open()
{
    if (m_state != State::idle)
        return;
    m_state = State::connecting;
    if (m_options.telnet)
        m_filter = std::make_unique<TelnetFilter>(TelnetOptionPolicy::defaultPolicy());
    m_connectTimer.start(m_timings.connectTimeoutMs);
    m_socket->connectToHost(m_options.host, m_options.port);
}

void PersistentTestSocket::onSocketConnected()
{
    if (m_state != State::connecting)
        return;
    m_connectTimer.stop();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_options.telnet) {
        becomeOpen();
        return;
    }
    m_state = State::handshake;
    m_waitClock.start();
    m_stepTimer.start();
}

void PersistentTestSocket::handshakeStep()
{
    const bool over = m_waitClock.elapsed() >= m_timings.handshakeMaxMs;
    if (!over && !m_filter->receivedAny())
        return;
    if (!over && m_filter->sawNegotiation() && m_filter->msSinceLastNegotiation() < m_timings.negotiationQuietMs)
        return;
    if (m_options.readyPattern.trimmed().isEmpty()) {
        becomeOpen();
        return;
    }
    m_state = State::readyWait;
    m_waitClock.restart();
}

void PersistentTestSocket::readyStep()
{
    const QString pattern = m_options.readyPattern.trimmed();
    if (m_received.contains(pattern, Qt::CaseInsensitive)) {
        becomeOpen();
        return;
    }
    if (m_waitClock.elapsed() < m_timings.readyWaitMs)
        return;
    const QString quoted = QLatin1Char('"') + pattern + QLatin1Char('"');
    if (!m_options.readyRequired) {
        emit dataReceived(QStringLiteral("Ready pattern ") + quoted + QStringLiteral(" not seen within timeout; proceeding."));
        if (m_state == State::readyWait)
            becomeOpen();
        return;
    }
    stopTimers();
    m_state = State::closed;
    emit dataReceived(QStringLiteral("Ready pattern ") + quoted + QStringLiteral(" not seen; connection not established."));
    emit notEstablished();
    closeAndDispose();
}

void PersistentTestSocket::becomeOpen()
{
    stopTimers();
    m_state = State::open;
    emit connected();
}

void PersistentTestSocket::stopTimers()
{
    m_connectTimer.stop();
    m_stepTimer.stop();
}

void PersistentTestSocket::onReadyRead()
{
    const QByteArray chunk = m_socket->readAll();
    if (chunk.isEmpty())
        return;
    QByteArray payload = chunk;
    if (m_filter) {
        m_filter->processChunk(chunk);
        const QByteArray replies = m_filter->takeReplies();
        if (!replies.isEmpty()) {
            m_socket->write(replies);
            m_socket->flush();
        }
        payload = m_filter->takeData();
    }
    if (payload.isEmpty())
        return;
    const QString text = m_decoder.decode(payload);
    if (text.isEmpty())
        return;
    if (m_filter)
        m_received += text;
    emit dataReceived(text);
}

void PersistentTestSocket::onSocketError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError && m_state != State::connecting)
        return; // told through disconnected
    if (m_state == State::connecting) {
        m_state = State::closed;
        stopTimers();
        emit connectFailed(m_socket->errorString());
        return;
    }
    if (m_state != State::closed)
        emit socketError(m_socket->errorString());
}

void PersistentTestSocket::onDisconnected()
{
    if (m_state == State::closed || m_state == State::idle)
        return;
    stopTimers();
    m_state = State::closed;
    emit closedByPeer();
}

bool PersistentTestSocket::send(const QByteArray &bytes, QString *error)
{
    if (m_state != State::open || m_socket->state() != QAbstractSocket::ConnectedState) {
        if (error)
            *error = QStringLiteral("Connection is not open");
        return false;
    }
    if (m_socket->write(bytes) != bytes.size()) {
        if (error)
            *error = m_socket->errorString();
        return false;
    }
    m_socket->flush();
    return true;
}

void PersistentTestSocket::closeAndDispose()
{
    stopTimers();
    m_state = State::closed;
    // Nobody hears of this connection again; it goes once closed or after the bound.
    disconnect(this, nullptr, nullptr, nullptr);
    setParent(nullptr);
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(m_timings.closeBoundMs, this, [this] {
        m_socket->abort();
        deleteLater();
    });
    m_socket->disconnectFromHost();
}

} // namespace kelzo::layout
