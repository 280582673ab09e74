// The status read: the matrix sends its mix rows and volumes on a connection
// on which the client sends nothing; the read ends once every row and volume
// is in, when the matrix ends the stream, or at the read limit.
#include "core/common/error_text.h"
#include "core/common/line_assembler.h"
#include "core/common/tcp_turns.h"
#include "core/devices/kv746/device.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv746 {

namespace {

// Closes the status connection, logging a close that failed with `label`.
QCoro::Task<> closeLogged(TcpTurns *turns, QString label)
{
    // `turns` is borrowed: callers await this call, so their local object outlives the close. An
    // unfinished close is logged and the read carries on.
    const bool closed = co_await turns->close();
    if (!closed)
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
    // Set before the first co_await, so a call that arrives while this one is suspended returns at
    // the check above. Every return below that still has the object must clear it.
    isRefreshing = true;
    ports = parsePorts(settings);
    const QString host = address();
    if (isDisposed) {
        qInfo().noquote() << QStringLiteral("getAllSettings: Device disposed before connection");
        isRefreshing = false;
        co_return;
    }

    // Size and limit are copied so that they stay the same, and readable, through the awaits even
    // if the device is deleted.
    const MatrixSize shape = m_size;
    const int limit_ms = readLimit_ms;
    TcpTurns turns(std::unique_ptr<QTcpSocket>(transport().lineSocket(nullptr)));
    QString buffer;
    bool connected = false;
    try {
        // A refused connection is thrown so that it takes the same path as other errors;
        // `connected` is still false there, which is what marks the matrix unreachable.
        if (const std::optional<QString> refused = co_await turns.connectTo(host, matrixPort, std::chrono::milliseconds(2000)))
            throw KelzoException(*refused);
        connected = true;
        // After an await, test `self` before isDisposed, because reading the flag touches the
        // object.
        if (!self)
            co_return;
        if (isDisposed) {
            qInfo().noquote() << QStringLiteral("getAllSettings: Device disposed after connection, closing socket");
            co_await closeLogged(&turns, QStringLiteral("Error closing socket: "));
            isRefreshing = false;
            co_return;
        }

        StatusCounter counter(shape);
        LineAssembler assembler;
        bool closing = false;
        // One assembled line may split into several status lines. Once `closing` is set the rest
        // are ignored, so nothing after the completing line gets into the buffer.
        const auto take = [&](const QString &raw) {
            for (const QString &line : statusLines(raw)) {
                if (closing)
                    return;
                if (!self || isDisposed) {
                    closing = true;
                    return;
                }
                // Buffered before the count is checked, so the line that completes the status is
                // applied too.
                buffer += line + QLatin1Char('\n');
                counter.count(line);
                if (counter.complete()) {
                    closing = true;
                    return;
                }
            }
        };
        // The client sends nothing; the read ends once every row and volume is in.
        TcpTurns::Rule rule;
        // The first reply gets the full limit as well, so a matrix that is slow to start is not
        // cut off early.
        rule.firstReply = std::chrono::milliseconds(limit_ms);
        rule.limit = std::chrono::milliseconds(limit_ms);
        rule.onRead = [&](const QByteArray &chunk, const QByteArray &) -> std::optional<std::chrono::milliseconds> {
            for (const QString &line : assembler.feed(chunk))
                take(line);
            return closing ? std::optional<std::chrono::milliseconds>(0) : std::nullopt;
        };
        const TcpTurns::Turn turn = co_await turns.exchange(QByteArray(), rule);
        // A failed stream is only logged here; the lines that arrived before it are still applied
        // below.
        if (turn.end == TcpTurns::End::failed)
            qInfo().noquote() << QStringLiteral("Error during data processing: ") + turn.error;
        const bool timedOut = turn.end == TcpTurns::End::silent || turn.end == TcpTurns::End::outOfTime;
        if (!closing) {
            // The stream ended (or the limit came): a last line without its line end counts too.
            if (const std::optional<QString> rest = assembler.finish(); rest && !rest->isEmpty())
                take(*rest);
        }
        if (!self)
            co_return;
        // Copied because the flag can change during the closes awaited below.
        const bool disposed = isDisposed;
        if (timedOut) {
            // Whole-number division: 8000 ms is logged as 8 seconds, and so would 8500 be.
            qInfo().noquote() << QStringLiteral("Timeout reached after %1 seconds, closing socket").arg(limit_ms / 1000);
            if (!disposed)
                co_await closeLogged(&turns, QStringLiteral("Error closing socket on timeout: "));
        } else if (closing && !disposed) {
            co_await closeLogged(&turns, QStringLiteral("Error closing socket in forEach completion: "));
        } else if (disposed) {
            co_await closeLogged(&turns, QStringLiteral("Error closing socket in forEach: "));
        }
        if (!self)
            co_return;
        // A short read is logged, not discarded: with 16 outputs and 15 rows in, those 15 still go
        // to applyStatus.
        if (!isDisposed && counter.rows() < shape.outputs) {
            qInfo().noquote() << QStringLiteral("Less than %1 </HMmx> occurrences received, closing socket").arg(shape.outputs);
            co_await closeLogged(&turns, QStringLiteral("Error closing socket in finally: "));
        }
        if (!self)
            co_return;

        // The status is applied in one step after reading ends, so `ports` is not changed line by
        // line while the stream runs.
        applyStatus(statusLines(buffer), ports, shape);
        setReach(DeviceReach::reachable);
        markAnswered();
        showPorts();
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("Error connecting to ") + host + QStringLiteral(": ") + errorText(error);
        if (self) {
            // Only a failure to connect changes the reach; an error after connecting is just
            // logged.
            if (!connected)
                setReach(DeviceReach::unreachable,
                         QStringLiteral("The audio matrix at %1 did not answer on port %2 (%3). Check that it is switched "
                                        "on and on this network; the page shows the last known state.")
                             .arg(host)
                             .arg(matrixPort)
                             .arg(errorText(error)));
        }
    }
    // A catch block cannot contain co_await, so the close for an error after connecting is done
    // here. The flag is read only while the object exists.
    if (connected && turns.isConnected() && (!self || !isDisposed)) {
        if (!co_await turns.close())
            qInfo().noquote() << QStringLiteral("Error closing socket on exception: the close did not finish within 1 s");
    }
    // Tested again because the close above may have suspended.
    if (self)
        isRefreshing = false;
}

} // namespace kelzo::kv746
