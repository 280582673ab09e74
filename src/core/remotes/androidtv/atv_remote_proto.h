#pragma once

// The messages of the Android TV remote protocol (version 2) in the
// protocol-buffer wire encoding, written and read by hand: a message is built
// from its field numbers, and a received one is decoded into a flat list of
// fields that the caller searches by number. Pure functions over bytes.
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::androidtv {

// Bytes that do not decode: truncated, oversized or of an unknown wire type.
class AtvFormatError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// A value a builder refuses: "Invalid argument (<name>): <message>".
class AtvArgumentError : public KelzoException
{
public:
    AtvArgumentError(const QString &name, const QString &message)
        : KelzoException(QStringLiteral("Invalid argument (%1): %2").arg(name, message)) {}
};

struct AtvProtoField
{
    int number = 0;
    // Wire type 0 only.
    std::optional<quint64> varint;
    // Wire types 1, 2 and 5: the 8 raw bytes, the length-delimited value, the 4 raw bytes.
    std::optional<QByteArray> bytes;
};

class AtvRemoteProto
{
public:
    static constexpr int kPairingPort = 6467;
    static constexpr int kControlPort = 6466;
    static constexpr int kDefaultFeatures = 615;

    static QByteArray varint(qint64 value);
    static QByteArray uintField(int number, qint64 value);
    static QByteArray bytesField(int number, const QByteArray &bytes);
    static QByteArray stringField(int number, const QString &text);
    static QByteArray message(const QList<QByteArray> &fields);
    static QByteArray frame(const QByteArray &message);
    // Throws AtvFormatError.
    static QList<AtvProtoField> decode(const QByteArray &bytes);

    // The first field with that number, if any.
    static const AtvProtoField *first(const QList<AtvProtoField> &fields, int number);
    // The varint of the first field with that number; 0 when missing.
    static quint64 firstVarint(const QList<AtvProtoField> &fields, int number);

    static QByteArray pairingOuter(int payloadNumber, const QByteArray &payload);
    static QByteArray pairingRequest();
    static QByteArray pairingOptions();
    static QByteArray pairingConfiguration();
    static QByteArray pairingSecret(const QByteArray &secret);

    static QByteArray remoteConfigure(qint64 features);
    static QByteArray remoteSetActive(qint64 features);
    static QByteArray remotePingResponse(qint64 value);
    static QByteArray remoteKeyInject(int keyCode);
    static QByteArray remoteAppLink(const QString &link);
    static QByteArray remoteText(const QString &text, qint64 fieldCounter, qint64 imeCounter);
};

// Cuts a byte stream into messages, each framed by a varint length.
class AtvFrameReader
{
public:
    static constexpr quint64 kMaxFrameBytes = 16777216;

    // The messages completed by these bytes, in order. Throws AtvFormatError
    // for a length above the maximum or a length prefix running past 64 bits;
    // the stream cannot go on after that.
    QList<QByteArray> feed(const QByteArray &bytes);
    // At the end of the stream: throws when a frame was left unfinished.
    void finish() const;
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

} // namespace kelzo::androidtv
