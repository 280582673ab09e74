#include "core/devices/ip694/ip694_schd_ack_reader.h"

#include "core/common/signal_latch.h"
#include "core/devices/ip694/ip694_schd.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

namespace kelzo::ip694 {

qsizetype Ip694SchdAckReader::indexOf(const QByteArray &bytes, const QByteArray &pattern, qsizetype from)
{
    if (pattern.isEmpty())
        return from;
    return bytes.indexOf(pattern, from);
}

void Ip694SchdAckReader::add(const QByteArray &bytes)
{
    if (m_closed || bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    drain();
    Q_EMIT changed();
}

void Ip694SchdAckReader::drain()
{
    const QByteArray magic = Ip694Schd::magic();
    QByteArray rest = m_buffer;
    for (;;) {
        const qsizetype at = indexOf(rest, magic);
        if (at < 0) {
            // Keep what could be the start of a magic split across reads.
            if (rest.size() > 8)
                rest = rest.right(8);
            break;
        }
        rest.remove(0, at);
        if (rest.size() < 14)
            break;
        const quint32 length = qFromLittleEndian<quint32>(rest.constData() + 8);
        qsizetype frameLength = -1;
        if (length >= 14 && length <= 512 && rest.size() >= qsizetype(length)) {
            frameLength = length;
        } else {
            const qsizetype endAt = indexOf(rest, QByteArray("\xFE\xFE", 2), 8);
            if (endAt < 0)
                break;
            frameLength = endAt + 2;
        }
        m_types.append(quint8(rest.at(7)));
        rest.remove(0, frameLength);
    }
    m_buffer = rest;
}

void Ip694SchdAckReader::addError(const QString &error)
{
    m_error = error;
    Q_EMIT changed();
}

void Ip694SchdAckReader::close()
{
    m_closed = true;
    Q_EMIT changed();
}

QCoro::Task<void> Ip694SchdAckReader::waitType(quint8 type, std::chrono::milliseconds timeout)
{
    const QString hex = QString::number(type, 16);
    if (m_error)
        throw KelzoException(*m_error);
    QPointer<Ip694SchdAckReader> self(this);
    const QDeadlineTimer deadline(timeout);
    bool waited = false;
    for (;;) {
        while (!self->m_types.isEmpty())
            if (self->m_types.takeFirst() == type)
                co_return;
        if (self->m_error)
            throw KelzoException(*self->m_error);
        if (self->m_closed)
            throw KelzoException(waited ? QStringLiteral("SCHD socket closed before ack")
                                        : QStringLiteral("SCHD socket closed before ack 0x") + hex);
        if (deadline.hasExpired())
            break;
        {
            SignalLatch latch;
            QObject::connect(self.data(), &Ip694SchdAckReader::changed, &latch, [&latch] { latch.release(); });
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &latch, [&latch] { latch.release(); });
            timer.start(std::chrono::milliseconds(deadline.remainingTime()));
            co_await qCoro(&latch, &SignalLatch::released);
        }
        if (!self)
            throw KelzoException(QStringLiteral("SCHD socket closed before ack"));
        waited = true;
    }
    throw KelzoException(QStringLiteral("SCHD ack 0x%1 timed out").arg(hex));
}

} // namespace kelzo::ip694
