/*
 * Binds a UDP socket to a random loopback address and answers the datagrams it recognises there.
 * onReadyRead() logs a frame, answerTo() applies it to the subscriptions and builds the answer
 * through reply(), and the answer mode then decides whether, when and from which socket it leaves.
 * A route command therefore changes what the next status page shows. Both framings keep the
 * sequence at byte 4 and the command at byte 6; they differ in prefix and header size.
 */
#include "peers/dante/fake_dante_device.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QtEndian>

namespace kelzo::test {

namespace {

constexpr quint16 kArcPort = 4440;
constexpr int kAttempts = 50;

// Reads big-endian. Out-of-range offsets give 0, so a frame too short to hold a command counts as
// command 0.
quint16 u16At(const QByteArray &bytes, qsizetype offset)
{
    if (offset < 0 || bytes.size() < offset + 2)
        return 0;
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// The zero-terminated text at `offset`, empty when out of range.
QString cString(const QByteArray &bytes, qsizetype offset)
{
    if (offset < 0 || offset >= bytes.size())
        return QString();
    const qsizetype end = bytes.indexOf('\0', offset);
    return QString::fromLatin1(bytes.mid(offset, (end < 0 ? bytes.size() : end) - offset));
}

// The first two bytes tell the framing; 0 marks a frame of neither kind, which answerTo() leaves
// unanswered.
int headerSize(const QByteArray &frame)
{
    if (frame.startsWith(QByteArray("\x28\x30", 2)))
        return 10;
    if (frame.startsWith(QByteArray("\x27\xFF", 2)))
        return 8;
    return 0;
}

} // namespace

FakeDanteDevice::FakeDanteDevice(Framing framing, int channelCount) : m_framing(framing), m_channelCount(channelCount)
{
    auto *random = QRandomGenerator::global();
    // Each try draws another address, since DontShareAddress makes the bind fail where the port is
    // taken. If all 50 fail, isBound() stays false.
    for (int i = 0; i < kAttempts && !isBound(); ++i) {
        const QHostAddress candidate(QStringLiteral("127.%1.%2.%3")
                                         .arg(random->bounded(1, 255))
                                         .arg(random->bounded(0, 256))
                                         .arg(random->bounded(1, 255)));
        // The second socket gets a free port on the same address, so its answers differ from
        // normal ones by port alone.
        if (m_socket.bind(candidate, kArcPort, QAbstractSocket::DontShareAddress))
            m_otherSocket.bind(candidate, 0);
    }
    connect(&m_socket, &QUdpSocket::readyRead, this, &FakeDanteDevice::onReadyRead);
}

void FakeDanteDevice::setAnswer(Answer answer, std::chrono::milliseconds lateBy)
{
    m_answer = answer;
    m_lateBy = lateBy;
}

QList<QByteArray> FakeDanteDevice::framesOf(quint16 command) const
{
    QList<QByteArray> found;
    for (const QByteArray &frame : frames) {
        if (u16At(frame, 6) == command)
            found.append(frame);
    }
    return found;
}

QList<int> FakeDanteDevice::statusPagesAsked() const
{
    QList<int> pages;
    for (const QByteArray &frame : framesOf(0x3000))
        pages.append(quint8(frame.at(headerSize(frame) + 5)));
    return pages;
}

void FakeDanteDevice::onReadyRead()
{
    // Drains the socket, because one readyRead can stand for several datagrams.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        frames.append(datagram.data());
        // Runs before the mode is checked, so a silent device still applies route commands and
        // calls onRouteCommand.
        const QByteArray answer = answerTo(datagram.data());
        if (answer.isEmpty() || m_answer == Answer::silent)
            continue;
        const QHostAddress to = datagram.senderAddress();
        const quint16 port = quint16(datagram.senderPort());
        switch (m_answer) {
        case Answer::late:
            QTimer::singleShot(m_lateBy, this, [this, answer, to, port] { m_socket.writeDatagram(answer, to, port); });
            break;
        case Answer::fromOtherPort:
            m_otherSocket.writeDatagram(answer, to, port);
            break;
        // wrongSequence leaves here too; reply() has already raised the number.
        default:
            m_socket.writeDatagram(answer, to, port);
            break;
        }
    }
}

QByteArray FakeDanteDevice::answerTo(const QByteArray &frame)
{
    const int header = headerSize(frame);
    const bool wide = header == 10;
    if (header == 0 || frame.size() < header || wide != (m_framing == Framing::wrap2830))
        return QByteArray();
    const QByteArray body = frame.mid(header);
    const quint16 command = u16At(frame, 6);

    if (command == 0x1000) {
        // The answer is 16 bytes in both framings, 10 + 6 or 8 + 8, and its last byte holds the
        // count.
        QByteArray answer = reply(frame, QByteArray(16 - header, '\0'));
        answer[15] = char(m_channelCount);
        return answer;
    }
    if (command == 0x3000) {
        const int page = body.size() > 5 ? quint8(body.at(5)) : 0;
        QByteArray records;
        // Pages start at 0 and hold 16 channels: with 20 channels, page 1 lists 17 to 20 and page
        // 2 has no records.
        for (int channel = page * 16 + 1; channel <= std::min(page * 16 + 16, m_channelCount); ++channel) {
            appendU16(records, quint16(channel));
            records.append('\0');
            const auto it = subscriptions.constFind(channel);
            if (it != subscriptions.cend())
                records.append(it->txChannel.toLatin1() + '\0' + it->txDevice.toLatin1() + '\0');
            else
                records.append(QByteArray(2, '\0'));
        }
        return reply(frame, records);
    }
    if (command == 0x3410 || command == 0x3010) {
        // Name positions count from the start of a frame with the 10-byte header.
        const bool longPrefix = command == 0x3410;
        const int channel = u16At(body, longPrefix ? 10 : 2);
        // The 10 is subtracted in the 8-byte framing as well: position 30 means body byte 20 in
        // both.
        const int channelAt = u16At(body, longPrefix ? 14 : 4);
        const int deviceAt = u16At(body, longPrefix ? 16 : 6);
        if (onRouteCommand)
            onRouteCommand(channel);
        // Position 0 can't point at a name, so it marks a clear command.
        if (channelAt == 0)
            subscriptions.remove(channel);
        else
            subscriptions.insert(channel, {cString(body, channelAt - 10), cString(body, deviceAt - 10)});
        return reply(frame, QByteArray("\x00\x01", 2));
    }
    return QByteArray();
}

QByteArray FakeDanteDevice::reply(const QByteArray &request, const QByteArray &body) const
{
    const int header = headerSize(request);
    quint16 sequence = u16At(request, 4);
    if (m_answer == Answer::wrongSequence)
        ++sequence;
    QByteArray answer = request.left(2);
    // The length covers header and body: 10 + 6 gives 16.
    appendU16(answer, quint16(header + body.size()));
    appendU16(answer, sequence);
    answer.append(request.mid(6, 2));
    if (header == 10)
        answer.append(QByteArray(2, '\0'));
    return answer + body;
}

} // namespace kelzo::test
