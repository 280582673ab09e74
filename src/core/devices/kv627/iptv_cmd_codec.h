#pragma once

// The binary frame of the KV-627 units ("IPTV_CMD"): a 20-byte header, the
// payload and its checksum. Discovery on UDP and the commands and replies on
// TCP all use it. Every reader gives no result for bad input; nothing throws.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::kv627 {

inline constexpr int kHeaderSize = 20;
inline constexpr int kMinFrameSize = 21;
inline constexpr int kMaxLengthField = 2048;
// A reply connection that holds more than this without a whole frame is emptied.
inline constexpr qsizetype kMaxReplyBuffer = 8192;

namespace code {
inline constexpr int kDiscovery = 0x00FE;
inline constexpr int kDiscoveryReply = 0x00FF;
inline constexpr int kSetGroupIdReply = 0x0006;
inline constexpr int kVideoLockReply = 0x0012;
inline constexpr int kGroupIdReply = 0x0014;
inline constexpr int kNameReply = 0x0020;
} // namespace code

struct IptvDecoded
{
    QString senderIp;
    int code = 0;
    QByteArray payload;
    bool payloadChecksumOk = false;
};

// One unit as its discovery reply describes it.
struct IptvScanDevice
{
    QString name;
    QString ip;
    int port = 0;
    int groupId = 0;
    bool isEncoder = false;
    int deviceState = 0;
    int streamType = 0;
    int streamingMode = 0;
};

// A reply frame read for the unit it concerns; the optional fields are there
// only for the codes that carry them.
struct IptvTcpRet
{
    int code = 0;
    QString unitIp;
    std::optional<int> groupId;
    std::optional<QString> name;
    std::optional<int> lockStatus;
    std::optional<int> result;
};

// The address written as the sender: a dotted quad other than 0.0.0.0, else 0.0.0.0.
QString iptvNormalizeSenderIp(const QString &text);
// The whole frame; values are cut to their low 8 bits, the payload length is not checked.
QByteArray encodeIptvCmd(int command, const QByteArray &payload, const QString &senderIp, int senderPort);
// The frame with another sender address (the checksums do not cover it);
// bytes that are no frame are given back unchanged.
QByteArray withSenderIp(const QByteArray &frame, const QString &senderIp);
// 20 + L when the bytes start with a plausible header.
std::optional<int> iptvFrameLength(const QByteArray &bytes);
std::optional<IptvDecoded> decodeIptvCmd(const QByteArray &bytes, bool requirePayloadChecksum = true);
quint8 iptvPayloadChecksum(const QByteArray &bytes);
// Takes the first whole frame off the front of a stream buffer, dropping
// garbage before it one byte at a time; no result while a frame is incomplete.
std::optional<QByteArray> takeIptvFrame(QByteArray &buffer);
// A discovery reply; one whose only fault is its payload checksum is accepted.
std::optional<IptvScanDevice> parseIptvScanDevicePacket(const QByteArray &datagram);
std::optional<IptvScanDevice> parseIptvScanDeviceRet(const IptvDecoded &decoded);
// A reply frame received from `peerIp`; a wrong payload checksum is tolerated.
std::optional<IptvTcpRet> interpretIptvTcpRet(const QByteArray &frame, const QString &peerIp);
// The name in a fixed-size field: up to the last non-zero byte, one character per byte, trimmed.
QString trimName(const QByteArray &bytes);

// A unit name that may be sent to or taken from a unit: printable ASCII only.
bool isPrintableAsciiName(const QString &name);

} // namespace kelzo::kv627
