#pragma once

// ARC control frames: the two headers, the command bodies routing needs, and
// the reading of replies. Pure functions; the client adds the sequence counter
// and the socket.
#include "core/dante/dante_models.h"
#include "core/dante/dante_version.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::dante {

// The 10-byte header beginning 28 30, or the 8-byte one beginning 27 FF.
enum class DanteArcFraming { wrap2830, legacy27ff };

namespace DanteArcFramingX {
QString name(DanteArcFraming framing);
DanteArcFraming other(DanteArcFraming framing);
} // namespace DanteArcFramingX

// One command and every matching datagram its listening window caught.
struct DanteArcExchangeResult
{
    QByteArray request; // for a composite query: the last frame sent
    QList<QByteArray> replies;
    DanteArcFraming framing = DanteArcFraming::wrap2830;

    // "<request hex> → <first reply hex> (+n)", each cut at 48 bytes.
    QString debugHex() const;
};

namespace arc {

inline constexpr quint16 kPort = 4440;
inline constexpr quint16 kCountCommand = 0x1000;
inline constexpr quint16 kRxStatusCommand = 0x3000;
// RX status records come in pages of this many channels.
inline constexpr int kChannelsPerPage = 16;

quint16 commandCode(const QByteArray &twoBytes);

QByteArray wrapCommand(quint16 command, const QByteArray &body, DanteArcFraming framing, quint16 sequence);
QByteArray queryChannelCountBody();
QByteArray queryRxChannelsBody(quint8 page);
// Names must already have passed asciiOrThrow.
QByteArray makeSubscriptionBody(int rxChannelId, const QByteArray &txChannel, const QByteArray &txDevice,
                                DanteProtocolVersion version);
QByteArray clearSubscriptionBody(int rxChannelId, DanteProtocolVersion version);

// Sequence number and command code of a frame or reply (the same offsets in
// both framings); none for a datagram shorter than a header's fixed part.
std::optional<quint16> sequenceOf(const QByteArray &frame);
std::optional<quint16> commandOf(const QByteArray &frame);

// The RX channel count of the first count reply that holds a plausible one.
std::optional<int> parseRxChannelCount(const QList<QByteArray> &replies);
// Every run of at least two printable ASCII bytes, in order.
QStringList extractAsciiStrings(const QByteArray &bytes);
// Whether any reply names `text` (trimmed, ignoring the case of A-Z).
bool repliesContainAscii(const QList<QByteArray> &replies, const QString &text);
// The trimmed text's bytes; throws "<field> must not be empty" or
// "<field> must be printable ASCII".
QByteArray asciiOrThrow(const QString &text, const QString &fieldName);

// How sure a make is, from its own replies and the status read after it.
DanteSubConfidence confidenceForMake(const std::optional<DanteArcExchangeResult> &query, const QString &txChannel,
                                     const QString &txDevice, const DanteArcExchangeResult &write);
// How sure a clear is; the names are those of the route that was cleared,
// none when unknown.
DanteSubConfidence confidenceForClear(const std::optional<QString> &txChannel, const std::optional<QString> &txDevice,
                                      const std::optional<DanteArcExchangeResult> &query,
                                      const DanteArcExchangeResult &write);

} // namespace arc

} // namespace kelzo::dante
