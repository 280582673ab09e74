#include "core/dante/dante_arc_frames.h"

#include "platform/kelzo_exception.h"

#include <QtEndian>

namespace kelzo::dante {

QString DanteArcFramingX::name(DanteArcFraming framing)
{
    return framing == DanteArcFraming::legacy27ff ? QStringLiteral("legacy27ff") : QStringLiteral("wrap2830");
}

DanteArcFraming DanteArcFramingX::other(DanteArcFraming framing)
{
    return framing == DanteArcFraming::wrap2830 ? DanteArcFraming::legacy27ff : DanteArcFraming::wrap2830;
}

namespace {

QString hexHead(const QByteArray &bytes)
{
    constexpr int kShown = 48;
    QString text = QString::fromLatin1(bytes.left(kShown).toHex());
    if (bytes.size() > kShown)
        text += QStringLiteral("\u2026");
    return text;
}

} // namespace

QString DanteArcExchangeResult::debugHex() const
{
    QString text = hexHead(request) + QStringLiteral(" \u2192 ");
    if (replies.isEmpty())
        return text + QStringLiteral("no reply");
    text += hexHead(replies.first());
    if (replies.size() > 1)
        text += QStringLiteral(" (+%1)").arg(replies.size() - 1);
    return text;
}

namespace arc {

namespace {

void appendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

std::optional<quint16> u16At(const QByteArray &bytes, int offset)
{
    if (bytes.size() < offset + 2)
        return std::nullopt;
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

// Where the names start, counted from the first byte of a frame with the
// 10-byte header; the same numbers go out with the 8-byte header.
constexpr int kLongNamesAt = 276;
constexpr int kShortNamesAt = 332;
constexpr int kLongFixedPart = 18;
constexpr int kShortFixedPart = 8;
constexpr int kLongPadding = 248;
constexpr int kShortPadding = 314;

QByteArray subscriptionPrefix(int rxChannelId, DanteProtocolVersion version)
{
    QByteArray body;
    if (version == DanteProtocolVersion::v4_4_1_3) {
        body.append("\x00\x00\x00\x00\x00\x00\x08\x00\x20\x01", 10);
        appendU16(body, quint16(rxChannelId & 0xFFFF));
        body.append("\x00\x03", 2);
    } else {
        body.append("\x10\x01", 2);
        appendU16(body, quint16(rxChannelId & 0xFFFF));
    }
    return body;
}

} // namespace

quint16 commandCode(const QByteArray &twoBytes)
{
    return u16At(twoBytes, 0).value_or(0);
}

QByteArray wrapCommand(quint16 command, const QByteArray &body, DanteArcFraming framing, quint16 sequence)
{
    const bool wide = framing == DanteArcFraming::wrap2830;
    const int headerSize = wide ? 10 : 8;
    QByteArray frame;
    frame.reserve(headerSize + body.size());
    frame.append(wide ? "\x28\x30" : "\x27\xFF", 2);
    appendU16(frame, quint16(body.size() + headerSize));
    appendU16(frame, sequence);
    appendU16(frame, command);
    if (wide)
        frame.append("\x00\x00", 2);
    frame.append(body);
    return frame;
}

QByteArray queryChannelCountBody()
{
    return QByteArray(2, '\0');
}

QByteArray queryRxChannelsBody(quint8 page)
{
    QByteArray body("\x00\x00\x00\x01\x00", 5);
    body.append(char(page));
    body.append("\x10\x00\x00", 3);
    return body;
}

QByteArray makeSubscriptionBody(int rxChannelId, const QByteArray &txChannel, const QByteArray &txDevice,
                                DanteProtocolVersion version)
{
    const bool longPrefix = version == DanteProtocolVersion::v4_4_1_3;
    const int namesAt = longPrefix ? kLongNamesAt : kShortNamesAt;
    QByteArray body = subscriptionPrefix(rxChannelId, version);
    appendU16(body, quint16(namesAt));
    appendU16(body, quint16(namesAt + txChannel.size() + 1));
    body.append(QByteArray(longPrefix ? kLongPadding : kShortPadding, '\0'));
    body.append(txChannel);
    body.append('\0');
    body.append(txDevice);
    body.append('\0');
    return body;
}

QByteArray clearSubscriptionBody(int rxChannelId, DanteProtocolVersion version)
{
    const bool longPrefix = version == DanteProtocolVersion::v4_4_1_3;
    QByteArray body = subscriptionPrefix(rxChannelId, version);
    const int fixedPart = longPrefix ? kLongFixedPart : kShortFixedPart;
    body.append(QByteArray(fixedPart - body.size(), '\0'));
    body.append(QByteArray(longPrefix ? kLongPadding : kShortPadding, '\0'));
    return body;
}

std::optional<quint16> sequenceOf(const QByteArray &frame)
{
    return frame.size() >= 8 ? u16At(frame, 4) : std::nullopt;
}

std::optional<quint16> commandOf(const QByteArray &frame)
{
    return frame.size() >= 8 ? u16At(frame, 6) : std::nullopt;
}

std::optional<int> parseRxChannelCount(const QList<QByteArray> &replies)
{
    for (const QByteArray &reply : replies) {
        if (reply.size() < 16 || commandOf(reply) != kCountCommand)
            continue;
        const int count = quint8(reply.at(15));
        if (count >= 1 && count <= 128)
            return count;
    }
    return std::nullopt;
}

QStringList extractAsciiStrings(const QByteArray &bytes)
{
    QStringList runs;
    int start = -1;
    for (int i = 0; i <= bytes.size(); ++i) {
        const bool printable = i < bytes.size() && quint8(bytes.at(i)) >= 0x20 && quint8(bytes.at(i)) <= 0x7E;
        if (printable && start < 0)
            start = i;
        if (!printable && start >= 0) {
            if (i - start >= 2)
                runs.append(QString::fromLatin1(bytes.mid(start, i - start)));
            start = -1;
        }
    }
    return runs;
}

bool repliesContainAscii(const QList<QByteArray> &replies, const QString &text)
{
    const QString needle = text.trimmed().toLower();
    if (needle.isEmpty())
        return false;
    QByteArray needleBytes;
    for (const QChar c : needle) {
        if (c.unicode() > 0xFF)
            return false; // such a character never matches a byte
        needleBytes.append(char(c.unicode()));
    }
    for (const QByteArray &reply : replies) {
        for (const QString &run : extractAsciiStrings(reply)) {
            if (run.toLower() == needle)
                return true;
        }
        QByteArray lowered = reply;
        for (char &b : lowered) {
            if (b >= 'A' && b <= 'Z')
                b = char(b - 'A' + 'a');
        }
        if (lowered.contains(needleBytes))
            return true;
    }
    return false;
}

QByteArray asciiOrThrow(const QString &text, const QString &fieldName)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw KelzoException(fieldName + QStringLiteral(" must not be empty"));
    for (const QChar c : trimmed) {
        if (c.unicode() < 32 || c.unicode() > 126)
            throw KelzoException(fieldName + QStringLiteral(" must be printable ASCII"));
    }
    return trimmed.toLatin1();
}

DanteSubConfidence confidenceForMake(const std::optional<DanteArcExchangeResult> &query, const QString &txChannel,
                                     const QString &txDevice, const DanteArcExchangeResult &write)
{
    QList<QByteArray> replies = write.replies;
    if (query)
        replies += query->replies;
    if (replies.isEmpty())
        return DanteSubConfidence::sent;
    if (repliesContainAscii(replies, txDevice) && repliesContainAscii(replies, txChannel))
        return DanteSubConfidence::verified;
    return DanteSubConfidence::replied;
}

DanteSubConfidence confidenceForClear(const std::optional<QString> &txChannel, const std::optional<QString> &txDevice,
                                      const std::optional<DanteArcExchangeResult> &query,
                                      const DanteArcExchangeResult &write)
{
    const bool queryAnswered = query && !query->replies.isEmpty();
    const bool namesKnown = txChannel && !txChannel->isEmpty() && txDevice && !txDevice->isEmpty();
    if (queryAnswered && namesKnown) {
        const bool stillThere =
            repliesContainAscii(query->replies, *txDevice) && repliesContainAscii(query->replies, *txChannel);
        return stillThere ? DanteSubConfidence::mismatch : DanteSubConfidence::verified;
    }
    if (!write.replies.isEmpty() || queryAnswered)
        return DanteSubConfidence::replied;
    return DanteSubConfidence::sent;
}

} // namespace arc

} // namespace kelzo::dante
