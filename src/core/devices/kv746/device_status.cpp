// The status read: the matrix sends its mix rows and volumes on a connection
// on which the client sends nothing; the read ends once every row and volume
// is in, when the matrix ends the stream, or at the read limit.
#include "core/common/error_text.h"
#include "core/common/line_assembler.h"
#include "core/common/signal_latch.h"
#include "core/common/tcp_sender.h"
#include "core/devices/kv746/device.h"

#include <QCoro/QCoroAbstractSocket>
#include <QDebug>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace kelzo::kv746 {

namespace {

// Closes the status connection, logging a close that failed with `label`.
QCoro::Task<> closeLogged(QTcpSocket *socket, QString label)
{
    if (!co_await closeSocket(socket))
        qInfo().noquote() << label + QStringLiteral("the close did not finish within 1 s");
}

} // namespace

QCoro::Task<> Device::getAllSettings()
{
    if (isRefreshing) {
        qInfo().noquote() << QStringLiteral("getAllSettings: Already refreshing, skipping");
        co_return;
    }
    if (isDisposed) {
        qInfo().noquote() << QStringLiteral("getAllSettings: Device is disposed, skipping");
        co_return;
    }
    QPointer<Device> self(this);
    isRefreshing = true;
    ports = parsePorts(settings);
    const QString host = address();
    if (host == kDemoAddress) {
        isRefreshing = false;
        co_return;
    }
    if (isDisposed) {
        qInfo().noquote() << QStringLiteral("getAllSettings: Device disposed before connection");
        isRefreshing = false;
        co_return;
    }

    const MatrixSize shape = m_size;
    const int limit_ms = readLimit_ms;
    QTcpSocket socket;
    QString buffer;
    bool connected = false;
    try {
        socket.connectToHost(host, matrixPort);
        if (!co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(2000)))
            throw KelzoException(socket.error() == QAbstractSocket::SocketTimeoutError ? QStringLiteral("connection timed out")
                                                                                      : socket.errorString());
        connected = true;
        if (!self)
            co_return;
        if (isDisposed) {
            qInfo().noquote() << QStringLiteral("getAllSettings: Device disposed after connection, closing socket");
            co_await closeLogged(&socket, QStringLiteral("Error closing socket: "));
            isRefreshing = false;
            co_return;
        }

        StatusCounter counter(shape);
        LineAssembler assembler;
        SignalLatch done;
        bool closing = false;
        const auto take = [&](const QString &raw) {
            for (const QString &line : statusLines(raw)) {
                if (closing)
                    return;
                if (!self || isDisposed) {
                    closing = true;
                    done.release();
                    return;
                }
                buffer += line + QLatin1Char('\n');
                counter.count(line);
                if (counter.complete()) {
                    closing = true;
                    done.release();
                    return;
                }
            }
        };
        const auto onData = [&] {
            const QByteArray chunk = socket.readAll();
            for (const QString &line : assembler.feed(chunk))
                take(line);
        };
        QObject::connect(&socket, &QTcpSocket::readyRead, &done, onData);
        QObject::connect(&socket, &QTcpSocket::disconnected, &done, [&] { done.release(); });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &done, [&](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                qInfo().noquote() << QStringLiteral("Error during data processing: ") + socket.errorString();
            done.release();
        });
        bool timedOut = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &done, [&] {
            timedOut = true;
            done.release();
        });
        limit.start(limit_ms);
        if (socket.bytesAvailable() > 0)
            onData();
        if (!done.isReleased())
            co_await qCoro(&done, &SignalLatch::released);
        limit.stop();
        QObject::disconnect(&socket, nullptr, &done, nullptr);
        if (!closing) {
            // The stream ended (or the limit came): a last line without its line end counts too.
            if (const std::optional<QString> rest = assembler.finish(); rest && !rest->isEmpty())
                take(*rest);
        }
        if (!self)
            co_return;
        const bool disposed = isDisposed;
        if (timedOut) {
            qInfo().noquote() << QStringLiteral("Timeout reached after %1 seconds, closing socket").arg(limit_ms / 1000);
            if (!disposed)
                co_await closeLogged(&socket, QStringLiteral("Error closing socket on timeout: "));
        } else if (closing && !disposed) {
            co_await closeLogged(&socket, QStringLiteral("Error closing socket in forEach completion: "));
        } else if (disposed) {
            co_await closeLogged(&socket, QStringLiteral("Error closing socket in forEach: "));
        }
        if (!self)
            co_return;
        if (!isDisposed && counter.rows() < shape.outputs) {
            qInfo().noquote() << QStringLiteral("Less than %1 </HMmx> occurrences received, closing socket").arg(shape.outputs);
            co_await closeLogged(&socket, QStringLiteral("Error closing socket in finally: "));
        }
        if (!self)
            co_return;

        applyStatus(statusLines(buffer), ports, shape);
        setReach(DeviceReach::Reachable);
        markAnswered();
        showPorts();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Error connecting to ") + host + QStringLiteral(": ") + errorText(error);
        if (self) {
            if (!connected)
                setReach(DeviceReach::Unreachable,
                         QStringLiteral("The audio matrix at %1 did not answer on port %2 (%3). Check that it is switched "
                                        "on and on this network; the page shows the last known state.")
                             .arg(host)
                             .arg(matrixPort)
                             .arg(errorText(error)));
        }
    }
    if (connected && socket.state() != QAbstractSocket::UnconnectedState && (!self || !isDisposed)) {
        if (!co_await closeSocket(&socket))
            qInfo().noquote() << QStringLiteral("Error closing socket on exception: the close did not finish within 1 s");
    }
    if (self)
        isRefreshing = false;
}

} // namespace kelzo::kv746
