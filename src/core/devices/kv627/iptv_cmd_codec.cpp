#include "core/devices/kv627/iptv_cmd_codec.h"

#include "core/common/ipv4_text.h"

#include <QStringList>

namespace kelzo::kv627 {

namespace {

const QByteArray kMagic = QByteArrayLiteral("IPTV_CMD");
constexpr quint8 kConstant = 0x74;

int byteAt(const QByteArray &bytes, qsizetype i)
{
    return quint8(bytes.at(i));
}

int word(const QByteArray &bytes, qsizetype i)
{
    return byteAt(bytes, i) * 256 + byteAt(bytes, i + 1);
}

QString dottedQuad(const QByteArray &bytes, qsizetype offset)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(byteAt(bytes, offset))
        .arg(byteAt(bytes, offset + 1))
        .arg(byteAt(bytes, offset + 2))
        .arg(byteAt(bytes, offset + 3));
}

} // namespace

bool isPrintableAsciiName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

QString iptvNormalizeSenderIp(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (isIpv4(trimmed) && trimmed != QLatin1String("0.0.0.0"))
        return trimmed;
    return QStringLiteral("0.0.0.0");
}

quint8 iptvPayloadChecksum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    return quint8(sum & 0xFF);
}

QByteArray encodeIptvCmd(int command, const QByteArray &payload, const QString &senderIp, int senderPort)
{
    const QStringList octets = iptvNormalizeSenderIp(senderIp).split(QLatin1Char('.'));
    const int length = int(payload.size()) + 1;
    QByteArray frame;
    frame.reserve(kHeaderSize + length);
    frame += kMagic;
    for (const QString &octet : octets)
        frame += char(octet.toInt() & 0xFF);
    frame += char((senderPort >> 8) & 0xFF);
    frame += char(senderPort & 0xFF);
    frame += char(kConstant);
    frame += char((command >> 8) & 0xFF);
    frame += char(command & 0xFF);
    frame += char((length >> 8) & 0xFF);
    frame += char(length & 0xFF);
    frame += char((byteAt(frame, 15) + byteAt(frame, 16) + byteAt(frame, 17) + byteAt(frame, 18)) & 0xFF);
    frame += payload;
    frame += char(iptvPayloadChecksum(payload));
    return frame;
}

QByteArray withSenderIp(const QByteArray &frame, const QString &senderIp)
{
    if (!iptvFrameLength(frame))
        return frame;
    QByteArray patched = frame;
    const QStringList octets = iptvNormalizeSenderIp(senderIp).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        patched[8 + i] = char(octets[i].toInt() & 0xFF);
    return patched;
}

std::optional<int> iptvFrameLength(const QByteArray &bytes)
{
    if (bytes.size() < kMinFrameSize || !bytes.startsWith(kMagic) || byteAt(bytes, 14) != kConstant)
        return std::nullopt;
    const int length = word(bytes, 17);
    if (length < 1 || length > kMaxLengthField)
        return std::nullopt;
    return kHeaderSize + length;
}

std::optional<IptvDecoded> decodeIptvCmd(const QByteArray &bytes, bool requirePayloadChecksum)
{
    const std::optional<int> frameLength = iptvFrameLength(bytes);
    if (!frameLength || bytes.size() < *frameLength)
        return std::nullopt;
    const int length = word(bytes, 17);
    const int headerSum = (byteAt(bytes, 15) + byteAt(bytes, 16) + byteAt(bytes, 17) + byteAt(bytes, 18)) & 0xFF;
    if (headerSum != byteAt(bytes, 19))
        return std::nullopt;
    IptvDecoded decoded;
    decoded.payload = bytes.mid(kHeaderSize, length - 1);
    decoded.payloadChecksumOk = iptvPayloadChecksum(decoded.payload) == byteAt(bytes, 19 + length);
    if (!decoded.payloadChecksumOk && requirePayloadChecksum)
        return std::nullopt;
    decoded.senderIp = dottedQuad(bytes, 8);
    decoded.code = word(bytes, 15);
    return decoded;
}

std::optional<QByteArray> takeIptvFrame(QByteArray &buffer)
{
    if (buffer.size() > kMaxReplyBuffer) {
        buffer.clear();
        return std::nullopt;
    }
    // Garbage is dropped in one cut once its extent is known, not byte by byte.
    qsizetype start = 0;
    std::optional<QByteArray> frame;
    while (buffer.size() - start >= kMagic.size()) {
        const QByteArrayView rest = QByteArrayView(buffer).sliced(start);
        if (rest.startsWith(kMagic)) {
            if (rest.size() < kMinFrameSize)
                break;
            if (const std::optional<int> length = iptvFrameLength(rest.first(kMinFrameSize).toByteArray())) {
                if (rest.size() < *length)
                    break;
                frame = rest.first(*length).toByteArray();
                start += *length;
                break;
            }
        }
        ++start;
    }
    buffer.remove(0, start);
    return frame;
}

QString trimName(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    QString text;
    text.reserve(end);
    for (qsizetype i = 0; i < end; ++i)
        text += QChar(ushort(quint8(bytes.at(i))));
    return text.trimmed();
}

std::optional<IptvScanDevice> parseIptvScanDeviceRet(const IptvDecoded &decoded)
{
    const QByteArray &p = decoded.payload;
    if (decoded.code != code::kDiscoveryReply || p.size() < 44)
        return std::nullopt;
    IptvScanDevice unit;
    unit.name = trimName(p.left(32));
    if (unit.name.isEmpty())
        return std::nullopt;
    unit.ip = dottedQuad(p, 32);
    if (!isIpv4(unit.ip))
        return std::nullopt;
    unit.port = word(p, 36);
    unit.groupId = word(p, 38);
    unit.isEncoder = byteAt(p, 40) != 0;
    unit.deviceState = byteAt(p, 41);
    unit.streamType = byteAt(p, 42);
    unit.streamingMode = byteAt(p, 43);
    return unit;
}

std::optional<IptvScanDevice> parseIptvScanDevicePacket(const QByteArray &datagram)
{
    std::optional<IptvDecoded> decoded = decodeIptvCmd(datagram, true);
    if (!decoded) {
        decoded = decodeIptvCmd(datagram, false);
        if (!decoded || decoded->payloadChecksumOk)
            return std::nullopt;
    }
    return parseIptvScanDeviceRet(*decoded);
}

std::optional<IptvTcpRet> interpretIptvTcpRet(const QByteArray &frame, const QString &peerIp)
{
    std::optional<IptvDecoded> decoded = decodeIptvCmd(frame, true);
    if (!decoded)
        decoded = decodeIptvCmd(frame, false);
    if (!decoded)
        return std::nullopt;

    IptvTcpRet ret;
    ret.code = decoded->code;
    ret.unitIp = decoded->senderIp;
    if (!isIpv4(ret.unitIp) || ret.unitIp == QLatin1String("0.0.0.0")) {
        if (isIpv4(peerIp))
            ret.unitIp = peerIp;
    }
    const QByteArray &p = decoded->payload;
    switch (ret.code) {
    case code::kSetGroupIdReply:
        if (!p.isEmpty())
            ret.result = byteAt(p, 0);
        break;
    case code::kVideoLockReply:
        if (p.size() < 2)
            return std::nullopt;
        ret.result = byteAt(p, 0);
        if (*ret.result == 0)
            ret.lockStatus = byteAt(p, 1);
        break;
    case code::kGroupIdReply:
        if (p.size() >= 3) {
            ret.result = byteAt(p, 0);
            if (*ret.result == 0)
                ret.groupId = word(p, 1);
        } else if (p.size() == 2) {
            ret.result = 0;
            ret.groupId = word(p, 0);
        } else {
            return std::nullopt;
        }
        break;
    case code::kNameReply: {
        QByteArray rest = p;
        if (rest.size() >= 33 && (byteAt(rest, 0) == 0 || byteAt(rest, 0) == 0xFF))
            rest.remove(0, 1);
        ret.name = trimName(rest);
        break;
    }
    default:
        break;
    }
    return ret;
}

} // namespace kelzo::kv627
