/*
 * Translates between DNS packets and the program's message types. Reading goes through a
 * bounds-checked reader that moves a position forward step by step, and parseMessage() gives up
 * the whole packet at the first malformed part, so callers never see half a message. Writing is
 * simpler: buildQuery() emits questions only, without name compression. Names stay lists of raw
 * labels throughout, because a label may itself hold a dot; nameKey() makes the form to compare
 * them by.
 */
#include "platform/mdns_message.h"

#include <QtEndian>

namespace kelzo::mdns {

namespace {

constexpr int kMaxNameLength = 255;
constexpr int kMaxPointerJumps = 64;

// Holds a reference to the packet, not a copy, so the packet must outlive the reader. The number
// readers leave the position alone when they fail.
class MdnsReader
{
public:
    explicit MdnsReader(const QByteArray &data) : m_data(data) {}

    bool u16(int &pos, quint16 &out) const
    {
        if (pos < 0 || pos + 2 > m_data.size())
            return false;
        out = qFromBigEndian<quint16>(m_data.constData() + pos);
        pos += 2;
        return true;
    }
    bool u32(int &pos, quint32 &out) const
    {
        if (pos < 0 || pos + 4 > m_data.size())
            return false;
        out = qFromBigEndian<quint32>(m_data.constData() + pos);
        pos += 4;
        return true;
    }
    // Reads a name at pos, following compression pointers; pos moves past the
    // name where it is written.
    bool name(int &pos, Name &out) const
    {
        out.clear();
        // Two positions: at walks through the labels and follows pointers, while pos is set just
        // once, at the first pointer or at the closing zero.
        int at = pos;
        int jumps = 0;
        int length = 0;
        bool jumped = false;
        while (true) {
            if (at < 0 || at >= m_data.size())
                return false;
            const auto len = quint8(m_data.at(at));
            if (len == 0) {
                if (!jumped)
                    pos = at + 1;
                return true;
            }
            if ((len & 0xC0) == 0xC0) {
                // Going backwards is not enough to end: a label at 12 followed by a pointer at 14
                // back to 12 would go round forever. The jump count stops it.
                if (at + 2 > m_data.size() || ++jumps > kMaxPointerJumps)
                    return false;
                // The low 14 bits are an offset from the start of the packet: C0 0C means 12,
                // right behind the header.
                const int target = ((len & 0x3F) << 8) | quint8(m_data.at(at + 1));
                if (!jumped)
                    pos = at + 2;
                jumped = true;
                // Only backwards: a pointer to itself or ahead could loop.
                if (target >= at)
                    return false;
                at = target;
                continue;
            }
            // With the forms 01 and 10 refused, a plain label has at most 63 bytes.
            if ((len & 0xC0) != 0)
                return false;
            if (at + 1 + len > m_data.size())
                return false;
            // Counts each label with its length byte, also across pointers, so that a small packet
            // cannot unfold into a huge name.
            length += len + 1;
            if (length > kMaxNameLength)
                return false;
            out.append(m_data.mid(at + 1, len));
            at += 1 + len;
        }
    }
    const QByteArray &data() const { return m_data; }

private:
    const QByteArray &m_data;
};

} // namespace

Name nameFromDotted(const QByteArray &dotted)
{
    Name name;
    // Empty parts are dropped, so "_ipp._tcp.local." with its final dot gives three labels. An
    // instance name that holds dots would be split wrongly and must not come this way.
    for (const QByteArray &label : dotted.split('.'))
        if (!label.isEmpty())
            name.append(label);
    return name;
}

QByteArray nameKey(const Name &name)
{
    QByteArray key;
    for (const QByteArray &label : name) {
        key += label.toLower();
        // The zero byte keeps label borders apart: "ab", "c" and "a", "bc" get different keys.
        key += '\0';
    }
    return key;
}

std::optional<Message> parseMessage(const QByteArray &packet)
{
    const MdnsReader in(packet);
    int pos = 0;
    quint16 id = 0, flags = 0, qd = 0, an = 0, ns = 0, ar = 0;
    if (!in.u16(pos, id) || !in.u16(pos, flags) || !in.u16(pos, qd) || !in.u16(pos, an) || !in.u16(pos, ns)
        || !in.u16(pos, ar))
        return std::nullopt;
    Message message;
    message.id = id;
    message.response = (flags & 0x8000) != 0;
    // The questions are not kept, but they must be read to find where the records begin.
    for (int i = 0; i < qd; ++i) {
        Name name;
        quint16 type = 0, cls = 0;
        if (!in.name(pos, name) || !in.u16(pos, type) || !in.u16(pos, cls))
            return std::nullopt;
    }
    // Answer, authority and additional records land in one list, without a note of their section.
    // As int, the sum of three 16-bit counts cannot overflow.
    const int recordCount = int(an) + int(ns) + int(ar);
    for (int i = 0; i < recordCount; ++i) {
        Record record;
        quint16 cls = 0, rdLength = 0;
        if (!in.name(pos, record.name) || !in.u16(pos, record.type) || !in.u16(pos, cls) || !in.u32(pos, record.ttl)
            || !in.u16(pos, rdLength))
            return std::nullopt;
        const int rdStart = pos;
        const int rdEnd = pos + rdLength;
        if (rdEnd > packet.size())
            return std::nullopt;
        // Moved on before the data is looked at, so the next record starts at the right place
        // whatever the type, also for types skipped below.
        pos = rdEnd;
        int at = rdStart;
        switch (record.type) {
        case PTR:
            // The name is read against the whole packet, as its pointers may lead outside this
            // record; the bytes written here must still end within it.
            if (!in.name(at, record.target) || at > rdEnd)
                return std::nullopt;
            break;
        case SRV: {
            quint16 priority = 0, weight = 0;
            if (!in.u16(at, priority) || !in.u16(at, weight) || !in.u16(at, record.port) || !in.name(at, record.target)
                || at > rdEnd)
                return std::nullopt;
            break;
        }
        case TXT:
            while (at < rdEnd) {
                const int len = quint8(packet.at(at));
                if (at + 1 + len > rdEnd)
                    return std::nullopt;
                // An empty string carries no attribute; a TXT record of one zero byte therefore
                // gives no texts.
                if (len > 0)
                    record.texts.append(packet.mid(at + 1, len));
                at += 1 + len;
            }
            break;
        case A:
            if (rdLength != 4)
                return std::nullopt;
            record.address = QHostAddress(qFromBigEndian<quint32>(packet.constData() + rdStart));
            break;
        case AAAA:
            if (rdLength != 16)
                return std::nullopt;
            record.address = QHostAddress(reinterpret_cast<const quint8 *>(packet.constData() + rdStart));
            break;
        default:
            // Goes on with the next record, past the append below: types not handled here are left
            // out without failing the packet.
            continue;
        }
        message.records.append(record);
    }
    return message;
}

QByteArray buildQuery(const QList<Question> &questions)
{
    // Id and flags stay zero, which marks a plain query; only the question count at offset 4 is
    // filled in.
    QByteArray packet(12, '\0');
    qToBigEndian<quint16>(quint16(questions.size()), packet.data() + 4);
    for (const Question &question : questions) {
        for (const QByteArray &label : question.name) {
            // A longer label would set the top bits of the length byte, and a reader would take it
            // for a pointer.
            const QByteArray part = label.left(63);
            packet += char(part.size());
            packet += part;
        }
        packet += '\0';
        char tail[4];
        qToBigEndian<quint16>(question.type, tail);
        qToBigEndian<quint16>(1, tail + 2); // class IN
        // One question for _ipp._tcp.local takes 5 + 5 + 6 + 1 bytes of name and these 4, so with
        // the header the packet has 33 bytes.
        packet += QByteArray(tail, 4);
    }
    return packet;
}

} // namespace kelzo::mdns
