/*
 * Builds the protocol's messages bottom up and takes received bytes apart again. Fields come from
 * varint() and the tag helpers, message() joins them, and a finished message serves as the payload
 * of a bytesField() in an outer one; the length prefix for the stream is added separately by
 * frame(). In the other direction AtvFrameReader collects stream bytes until a whole frame is
 * there, and decode() turns one message into fields for first() and firstVarint(). Both directions
 * share the varint rules: seven bits a byte, lowest group first, with the high bit set while more
 * follow. Only the frame reader keeps state between calls.
 */
#include "core/remotes/androidtv/atv_remote_proto.h"

namespace kelzo::androidtv {

namespace {

const QString kAtvBadVarint = QStringLiteral("Truncated or oversized varint");

// Reads a varint at pos; nullopt when the input ends inside it. Throws when
// its shift count would pass 63 bits.
std::optional<quint64> atvReadVarint(const QByteArray &bytes, qsizetype &pos)
{
    // The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300. pos moves only on success, so after
    // nullopt the caller can try again from the same place once more bytes are there.
    quint64 value = 0;
    int shift = 0;
    qsizetype at = pos;
    while (at < bytes.size()) {
        // Shifts 0 to 63 in steps of 7 allow ten bytes. The check stands before the shift because
        // shifting a 64-bit value by 70 is undefined.
        if (shift > 63)
            throw AtvFormatError(kAtvBadVarint);
        const auto byte = quint8(bytes.at(at++));
        value |= quint64(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            pos = at;
            return value;
        }
        shift += 7;
    }
    // Ten bytes that all ask for another can never become valid, so this throws at once instead of
    // reporting an input that merely needs more bytes.
    if (shift > 63)
        throw AtvFormatError(kAtvBadVarint);
    return std::nullopt;
}

// Shared by the options and the configuration message, so that both name the same encoding.
QByteArray atvEncoding() { return AtvRemoteProto::message({AtvRemoteProto::uintField(1, 3), AtvRemoteProto::uintField(2, 6)}); }

} // namespace

// Zero still gives one byte, 00, because the loop body runs before its test. 300 gives AC 02: the
// low seven bits 0x2C with the continuation bit, then 2. Negative values are refused, and through
// this the builders that pass a number on refuse them too.
QByteArray AtvRemoteProto::varint(qint64 value)
{
    if (value < 0)
        throw AtvArgumentError(QStringLiteral("value"), QStringLiteral("must be positive"));
    QByteArray out;
    auto v = quint64(value);
    do {
        quint8 byte = v & 0x7F;
        v >>= 7;
        if (v)
            byte |= 0x80;
        out.append(char(byte));
    } while (v);
    return out;
}

// A tag is the field number times 8 plus the wire type, here 0. Field 1 with value 2 becomes 08
// 02.
QByteArray AtvRemoteProto::uintField(int number, qint64 value)
{
    return varint(qint64(number) * 8) + varint(value);
}

// Wire type 2: tag, length in bytes, then the bytes. Field 90 has the tag 90 * 8 + 2 = 722, which
// itself takes two varint bytes, D2 05.
QByteArray AtvRemoteProto::bytesField(int number, const QByteArray &bytes)
{
    return varint(qint64(number) * 8 + 2) + varint(bytes.size()) + bytes;
}

// The length written is that of the UTF-8 form, which can exceed the number of characters.
QByteArray AtvRemoteProto::stringField(int number, const QString &text)
{
    return bytesField(number, text.toUtf8());
}

QByteArray AtvRemoteProto::message(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (const QByteArray &field : fields)
        out += field;
    return out;
}

QByteArray AtvRemoteProto::frame(const QByteArray &message)
{
    return varint(message.size()) + message;
}

// Fields keep their wire order and repeated numbers stay in the list. Nested messages are left as
// raw bytes, to be decoded by another call. One bad field throws away the whole result.
QList<AtvProtoField> AtvRemoteProto::decode(const QByteArray &bytes)
{
    QList<AtvProtoField> fields;
    qsizetype pos = 0;
    // Takes the next count bytes and moves pos past them, or throws with the given text when fewer
    // are left.
    const auto need = [&](qsizetype count, const QString &error) {
        if (bytes.size() - pos < count)
            throw AtvFormatError(error);
        QByteArray out = bytes.mid(pos, count);
        pos += count;
        return out;
    };
    while (pos < bytes.size()) {
        const std::optional<quint64> tag = atvReadVarint(bytes, pos);
        if (!tag)
            throw AtvFormatError(kAtvBadVarint);
        // A tag below 8 has field number 0, which the encoding does not allow.
        if (*tag < 8)
            throw AtvFormatError(QStringLiteral("Invalid protobuf field 0"));
        AtvProtoField field;
        // Field numbers above the int range cannot be asked for; they decode
        // to a number no caller looks up.
        field.number = *tag / 8 > quint64(INT_MAX) ? INT_MAX : int(*tag / 8);
        switch (*tag & 7) {
        case 0: {
            const std::optional<quint64> value = atvReadVarint(bytes, pos);
            if (!value)
                throw AtvFormatError(kAtvBadVarint);
            field.varint = *value;
            break;
        }
        case 1:
            field.bytes = need(8, QStringLiteral("Truncated 64-bit protobuf field"));
            break;
        case 2: {
            const std::optional<quint64> length = atvReadVarint(bytes, pos);
            if (!length)
                throw AtvFormatError(kAtvBadVarint);
            // Compared unsigned, before the cast: a length above the signed range would turn
            // negative and slip past the check in need().
            if (*length > quint64(bytes.size() - pos))
                throw AtvFormatError(QStringLiteral("Truncated protobuf field"));
            field.bytes = need(qsizetype(*length), QStringLiteral("Truncated protobuf field"));
            break;
        }
        case 5:
            field.bytes = need(4, QStringLiteral("Truncated 32-bit protobuf field"));
            break;
        // Without knowing the type there is no telling where the field ends, so it cannot be
        // skipped.
        default:
            throw AtvFormatError(QStringLiteral("Unsupported protobuf wire type %1").arg(*tag & 7));
        }
        fields.append(field);
    }
    return fields;
}

// The pointer points into the list passed in and is valid only while that list lives unchanged.
const AtvProtoField *AtvRemoteProto::first(const QList<AtvProtoField> &fields, int number)
{
    for (const AtvProtoField &field : fields) {
        if (field.number == number)
            return &field;
    }
    return nullptr;
}

// Also 0 when the first field with that number holds bytes instead of a varint; later fields with
// the same number are not tried. A caller that must tell a missing field from a sent 0 needs
// first().
quint64 AtvRemoteProto::firstVarint(const QList<AtvProtoField> &fields, int number)
{
    const AtvProtoField *field = first(fields, number);
    return field && field->varint ? *field->varint : 0;
}

// The pairing messages share fields 1 and 2; the number of the payload field (10, 20, 30 or 40)
// tells them apart.
QByteArray AtvRemoteProto::pairingOuter(int payloadNumber, const QByteArray &payload)
{
    return message({uintField(1, 2), uintField(2, 200), bytesField(payloadNumber, payload)});
}

QByteArray AtvRemoteProto::pairingRequest()
{
    return pairingOuter(10, message({stringField(1, QStringLiteral("atvremote")),
                                     stringField(2, QStringLiteral("Kelzo Control"))}));
}

QByteArray AtvRemoteProto::pairingOptions()
{
    return pairingOuter(20, message({bytesField(1, atvEncoding()), uintField(3, 1)}));
}

QByteArray AtvRemoteProto::pairingConfiguration()
{
    return pairingOuter(30, message({bytesField(1, atvEncoding()), uintField(2, 1)}));
}

QByteArray AtvRemoteProto::pairingSecret(const QByteArray &secret)
{
    return pairingOuter(40, message({bytesField(1, secret)}));
}

// Control messages have no common wrapper like the pairing ones: the outermost field number, here
// 1, names the kind of message.
QByteArray AtvRemoteProto::remoteConfigure(qint64 features)
{
    const QByteArray device = message({uintField(3, 1), stringField(4, QStringLiteral("1")),
                                       stringField(5, QStringLiteral("atvremote")),
                                       stringField(6, QStringLiteral("1.0.0"))});
    return bytesField(1, message({uintField(1, features), bytesField(2, device)}));
}

QByteArray AtvRemoteProto::remoteSetActive(qint64 features)
{
    return bytesField(2, uintField(1, features));
}

QByteArray AtvRemoteProto::remotePingResponse(qint64 value)
{
    return bytesField(9, uintField(1, value));
}

QByteArray AtvRemoteProto::remoteKeyInject(int keyCode)
{
    return bytesField(10, message({uintField(1, keyCode), uintField(2, 3)}));
}

QByteArray AtvRemoteProto::remoteAppLink(const QString &link)
{
    return bytesField(90, stringField(1, link));
}

QByteArray AtvRemoteProto::remoteText(const QString &text, qint64 fieldCounter, qint64 imeCounter)
{
    if (text.isEmpty())
        throw AtvArgumentError(QStringLiteral("text"), QStringLiteral("cannot be empty"));
    // The index of the last character, counted in code points so that a surrogate pair counts
    // once: "abc" gives 2. Empty text would give -1, which varint() refuses.
    const qint64 last = qint64(text.toUcs4().size()) - 1;
    const QByteArray status = message({uintField(1, last), uintField(2, last), stringField(3, text)});
    const QByteArray edit = message({uintField(1, 1), bytesField(2, status)});
    return bytesField(21, message({uintField(1, imeCounter), uintField(2, fieldCounter), bytesField(3, edit)}));
}

// One call may complete no message, one or several, and a frame may be spread over many calls. A
// frame of length 0 yields an empty message.
QList<QByteArray> AtvFrameReader::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    QList<QByteArray> messages;
    while (!m_buffer.isEmpty()) {
        qsizetype pos = 0;
        std::optional<quint64> length;
        try {
            length = atvReadVarint(m_buffer, pos);
        } catch (const AtvFormatError &) {
            // Emptied before throwing so that the bad prefix is not read again, and so that
            // finish() does not report a second error for it.
            m_buffer.clear();
            throw AtvFormatError(QStringLiteral("ATV protobuf frame length runs past 64 bits"));
        }
        if (!length)
            break;
        if (*length > kMaxFrameBytes) {
            m_buffer.clear();
            throw AtvFormatError(QStringLiteral("ATV protobuf frame is too large"));
        }
        // The body is not all here yet. The length prefix stays in the buffer too and is read
        // again at the next call.
        if (m_buffer.size() - pos < qsizetype(*length))
            break;
        messages.append(m_buffer.mid(pos, qsizetype(*length)));
        m_buffer.remove(0, pos + qsizetype(*length));
    }
    return messages;
}

// Bytes still held at the end of the stream are the start of a frame that will never be completed.
void AtvFrameReader::finish() const
{
    if (!m_buffer.isEmpty())
        throw AtvFormatError(QStringLiteral("ATV socket ended during a protobuf frame"));
}

} // namespace kelzo::androidtv
