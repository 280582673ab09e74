/*
 * Runs each ARC command as an exchange: send one frame, then gather matching datagrams until the
 * window has passed. The public queries and commands hand a frame builder to
 * exchangeWithFallback(), which tries the remembered framing and, on silence, the other. Each try
 * goes through exchange(), which takes the turn, and exchangeTurn(), which sets m_expected and
 * sends; readDatagrams() fills m_replies meanwhile. Those two members describe a single exchange,
 * so they rely on the turn being held. Since the client can be destroyed during a wait, the
 * coroutines check a QPointer to it before they touch a member again.
 */
#include "core/dante/dante_subscription_client.h"

#include "core/common/signal_latch.h"
#include "core/devices/framework/demo_endpoint.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <utility>

// A task is always created in a statement of its own and awaited by name:
// GCC 12 mishandles temporaries that live across a co_await in one expression.

namespace kelzo::dante {

namespace {

KelzoException closedError()
{
    return KelzoException(QStringLiteral("DanteSubscriptionClient is closed"));
}

} // namespace

DanteSubscriptionClient::DanteSubscriptionClient(DanteArcWindows windows, QObject *parent)
    : QObject(parent), m_windows(windows)
{
}

// QPointers to the client stay set until the QObject base is destroyed, so a waiter woken from
// here can still see a client and fails on m_closed instead.
DanteSubscriptionClient::~DanteSubscriptionClient()
{
    close();
}

void DanteSubscriptionClient::throwIfClosed() const
{
    if (m_closed)
        throw closedError();
}

void DanteSubscriptionClient::close()
{
    if (m_closed)
        return;
    m_closed = true;
    dropSocket();
    m_expected.reset();
    m_replies.clear();
    // Whoever waits for a turn learns at once that there will be none.
    const QList<QPointer<SignalLatch>> waiting = std::exchange(m_waiting, {});
    // The list was emptied first because a woken task may run at once and come back to this
    // client; each pointer is tested at its own step, as one release can end another waiter's
    // task.
    for (const QPointer<SignalLatch> &turn : waiting) {
        if (turn)
            turn->release();
    }
}

QCoro::Task<> DanteSubscriptionClient::takeTurn()
{
    throwIfClosed();
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    QPointer<DanteSubscriptionClient> self(this);
    // Lives in this coroutine's frame, so dropping the task destroys it and turns the queued
    // QPointer null.
    SignalLatch turn;
    m_waiting.append(&turn);
    co_await qCoro(&turn, &SignalLatch::released);
    if (!self || self->m_closed)
        throw closedError();
}

void DanteSubscriptionClient::endTurn()
{
    // m_busy stays true when the turn is handed on: a caller that arrives before the woken waiter
    // has resumed must queue, not start a second exchange.
    while (!m_waiting.isEmpty()) {
        const QPointer<SignalLatch> next = m_waiting.takeFirst();
        // A waiter whose task was dropped has no latch any more.
        if (next) {
            next->release();
            return;
        }
    }
    m_busy = false;
}

void DanteSubscriptionClient::openSocket()
{
    if (m_socket)
        return;
    auto *socket = new QUdpSocket(this);
    // Port 0 lets the system choose a free port. On failure m_socket stays null, so the next
    // exchange tries to open one again.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        const QString why = socket->errorString();
        delete socket;
        throw KelzoException(QStringLiteral("Dante ARC socket could not be opened: ") + why);
    }
    connect(socket, &QUdpSocket::readyRead, this, &DanteSubscriptionClient::readDatagrams);
    m_socket = socket;
}

void DanteSubscriptionClient::dropSocket()
{
    if (!m_socket)
        return;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void DanteSubscriptionClient::readDatagrams()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        // The datagram is already taken off the socket here, so whatever arrives between exchanges
        // is drained and dropped.
        if (!datagram.isValid() || !m_expected)
            continue;
        const QByteArray data = datagram.data();
        const bool fromDevice = datagram.senderAddress().isEqual(m_expected->address, QHostAddress::TolerantConversion)
                                && datagram.senderPort() == arc::kPort;
        // A datagram with no readable sequence or command fails too, since an empty optional
        // differs from every number.
        if (!fromDevice || arc::sequenceOf(data) != m_expected->sequence
            || arc::commandOf(data) != m_expected->command) {
            qDebug().noquote() << QStringLiteral("Dante ARC: ignored %1 bytes from %2:%3 (not the reply awaited)")
                                      .arg(data.size())
                                      .arg(datagram.senderAddress().toString())
                                      .arg(datagram.senderPort());
            continue;
        }
        m_replies.append(data);
    }
}

QCoro::Task<DanteArcExchangeResult> DanteSubscriptionClient::exchange(QHostAddress address, QByteArray request,
                                                                      DanteArcFraming framing,
                                                                      std::chrono::milliseconds window)
{
    // Awaited before the guard below exists: a caller refused here never held the turn and must
    // not pass it on.
    co_await takeTurn();
    // The turn passes on however this exchange ends, also when its task is dropped.
    struct TurnRelease
    {
        QPointer<DanteSubscriptionClient> client;
        ~TurnRelease()
        {
            if (client)
                client->endTurn();
        }
    } release{this};
    QCoro::Task<DanteArcExchangeResult> turn = exchangeTurn(std::move(address), std::move(request), framing, window);
    co_return co_await std::move(turn);
}

QCoro::Task<DanteArcExchangeResult> DanteSubscriptionClient::exchangeTurn(QHostAddress address, QByteArray request,
                                                                          DanteArcFraming framing,
                                                                          std::chrono::milliseconds window)
{
    throwIfClosed();
    if (DemoEndpoint *demo = m_demo ? m_demo() : nullptr) {
        // The demo's devices answer at once, from the ARC port.
        QList<QByteArray> replies;
        for (const DemoEndpoint::Datagram &reply : demo->datagramSent({address.toString(), arc::kPort, request}))
            if (reply.port == arc::kPort)
                replies << reply.data;
        co_return DanteArcExchangeResult{request, replies, framing};
    }
    QPointer<DanteSubscriptionClient> self(this);
    openSocket();
    // The list is cleared and m_expected set before the send, so a quick answer has something to
    // be matched against and nothing from the previous exchange is left over.
    m_replies.clear();
    m_expected = Expected{address, arc::sequenceOf(request).value_or(0), arc::commandOf(request).value_or(0)};
    if (m_socket->writeDatagram(request, address, arc::kPort) < 0) {
        const QString why = m_socket->errorString();
        m_expected.reset();
        dropSocket();
        throw KelzoException(QStringLiteral("Dante ARC: sending to %1 failed: %2").arg(address.toString(), why));
    }
    // The whole window, also after a first reply: devices answer in several datagrams.
    co_await QCoro::sleepFor(window);
    // A close() during the window does not throw here; it emptied the list, so the result carries
    // no replies.
    if (!self)
        throw closedError();
    m_expected.reset();
    co_return DanteArcExchangeResult{request, std::exchange(m_replies, {}), framing};
}

QCoro::Task<DanteArcExchangeResult>
DanteSubscriptionClient::exchangeWithFallback(QHostAddress address, std::function<QByteArray(DanteArcFraming)> build,
                                              std::chrono::milliseconds window)
{
    QPointer<DanteSubscriptionClient> self(this);
    const DanteArcFraming first = m_framing;
    // Each try queues for its own turn, so other exchanges can run between the two. The second
    // call of the builder takes a new sequence number, which keeps a late reply to the first try
    // from counting as an answer to the second. A device silent to both costs two windows, 1200 ms
    // for a count at the default 600.
    QCoro::Task<DanteArcExchangeResult> firstTask = exchange(address, build(first), first, window);
    DanteArcExchangeResult firstResult = co_await std::move(firstTask);
    if (!firstResult.replies.isEmpty())
        co_return firstResult;
    if (!self)
        throw closedError();
    const DanteArcFraming second = DanteArcFramingX::other(first);
    QCoro::Task<DanteArcExchangeResult> secondTask = exchange(address, build(second), second, window);
    DanteArcExchangeResult secondResult = co_await std::move(secondTask);
    // Neither framing was answered: the first result is returned and m_framing stays.
    if (secondResult.replies.isEmpty())
        co_return firstResult;
    if (self)
        self->m_framing = second;
    co_return secondResult;
}

QCoro::Task<DanteArcExchangeResult> DanteSubscriptionClient::queryChannelCount(QHostAddress address)
{
    QCoro::Task<DanteArcExchangeResult> task = exchangeWithFallback(
        std::move(address), [this](DanteArcFraming f) { return buildQueryChannelCount(f); }, m_windows.count);
    co_return co_await std::move(task);
}

QCoro::Task<DanteArcExchangeResult> DanteSubscriptionClient::queryRxStatus(QHostAddress address,
                                                                           std::optional<int> rxChannelId)
{
    QPointer<DanteSubscriptionClient> self(this);
    QCoro::Task<DanteArcExchangeResult> countTask = queryChannelCount(address);
    const DanteArcExchangeResult count = co_await std::move(countTask);
    if (!self)
        throw closedError();
    QList<int> pages;
    if (rxChannelId) {
        // Only the page that holds the channel says anything about it.
        const int page = (*rxChannelId - 1) / arc::kChannelsPerPage;
        // Ids below 1 are refused by a test of their own, as division rounds toward zero and 0
        // could land on page 0; the page number must fit the single byte it is sent as. With no
        // page left, the result is that of the count alone.
        if (*rxChannelId >= 1 && page <= 0xFF)
            pages.append(page);
    } else {
        constexpr int kMaxPages = 4;
        const std::optional<int> channels = arc::parseRxChannelCount(count.replies);
        // A silent device is still asked for page 0, and a reply without a readable count leads to
        // two pages. A known count is rounded up: one channel more than a page holds gives 2, and
        // a count of 0 still gives 1.
        int total = count.replies.isEmpty() ? 1 : 2;
        if (channels)
            total = std::max(1, (*channels + arc::kChannelsPerPage - 1) / arc::kChannelsPerPage);
        for (int page = 0; page < std::min(total, kMaxPages); ++page)
            pages.append(page);
    }
    // The count's replies stay at the front of the list, so a non-empty result does not show that
    // a status page was answered. Request and framing end up as those of the last page asked.
    DanteArcExchangeResult result = count;
    for (const int page : pages) {
        QCoro::Task<DanteArcExchangeResult> pageTask = exchangeWithFallback(
            address, [this, page](DanteArcFraming f) { return buildQueryRxChannels(f, quint8(page)); },
            m_windows.command);
        const DanteArcExchangeResult status = co_await std::move(pageTask);
        if (!self)
            throw closedError();
        result.request = status.request;
        result.framing = status.framing;
        result.replies += status.replies;
    }
    co_return result;
}

QCoro::Task<DanteArcExchangeResult> DanteSubscriptionClient::makeSubscription(int rxChannelId, QHostAddress address,
                                                                              QString txChannel, QString txDevice,
                                                                              DanteProtocolVersion version)
{
    // Checked before anything is sent, the device name first.
    const QByteArray device = arc::asciiOrThrow(txDevice, QStringLiteral("txDevice"));
    const QByteArray channel = arc::asciiOrThrow(txChannel, QStringLiteral("txChannel"));
    const quint16 command = arc::commandCode(DanteProtocolVersionX::opcode(version));
    // The names and the command code are fixed once; the frame is built anew for each framing,
    // with its own sequence number.
    QCoro::Task<DanteArcExchangeResult> task = exchangeWithFallback(
        std::move(address),
        [this, command, rxChannelId, channel, device, version](DanteArcFraming f) {
            return wrapCommand(command, arc::makeSubscriptionBody(rxChannelId, channel, device, version), f);
        },
        m_windows.command);
    co_return co_await std::move(task);
}

QCoro::Task<DanteArcExchangeResult> DanteSubscriptionClient::clearSubscription(int rxChannelId, QHostAddress address,
                                                                               DanteProtocolVersion version)
{
    // The answer is not interpreted here: empty replies mean silence, and whether the device
    // accepted the command is for the caller to read from the replies.
    QCoro::Task<DanteArcExchangeResult> task = exchangeWithFallback(
        std::move(address),
        [this, rxChannelId, version](DanteArcFraming f) { return buildClearSubscription(f, rxChannelId, version); },
        m_windows.command);
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<DanteArcFraming>> DanteSubscriptionClient::probeFraming(QHostAddress address)
{
    // Has a lasting effect: when only the other framing is answered, the fallback makes it the
    // first one for later commands. Silence to both gives no value.
    QCoro::Task<DanteArcExchangeResult> task = queryChannelCount(std::move(address));
    const DanteArcExchangeResult count = co_await std::move(task);
    if (count.replies.isEmpty())
        co_return std::nullopt;
    co_return count.framing;
}

QByteArray DanteSubscriptionClient::wrapCommand(quint16 command, const QByteArray &body, DanteArcFraming framing)
{
    // The first frame carries 1; after 65535 the 16-bit counter goes on with 0. A frame that is
    // built and not sent still uses up its number.
    return arc::wrapCommand(command, body, framing, m_sequence++);
}

QByteArray DanteSubscriptionClient::buildQueryChannelCount(DanteArcFraming framing)
{
    return wrapCommand(arc::kCountCommand, arc::queryChannelCountBody(), framing);
}

QByteArray DanteSubscriptionClient::buildQueryRxChannels(DanteArcFraming framing, quint8 page)
{
    return wrapCommand(arc::kRxStatusCommand, arc::queryRxChannelsBody(page), framing);
}

QByteArray DanteSubscriptionClient::buildMakeSubscription(DanteArcFraming framing, int rxChannelId,
                                                          const QString &txChannel, const QString &txDevice,
                                                          DanteProtocolVersion version)
{
    const QByteArray device = arc::asciiOrThrow(txDevice, QStringLiteral("txDevice"));
    const QByteArray channel = arc::asciiOrThrow(txChannel, QStringLiteral("txChannel"));
    return wrapCommand(arc::commandCode(DanteProtocolVersionX::opcode(version)),
                       arc::makeSubscriptionBody(rxChannelId, channel, device, version), framing);
}

QByteArray DanteSubscriptionClient::buildClearSubscription(DanteArcFraming framing, int rxChannelId,
                                                           DanteProtocolVersion version)
{
    return wrapCommand(arc::commandCode(DanteProtocolVersionX::opcode(version)),
                       arc::clearSubscriptionBody(rxChannelId, version), framing);
}

} // namespace kelzo::dante
