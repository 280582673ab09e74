#include "core/remotes/appletv/opack.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <bit>
#include <cmath>
#include <cstring>

namespace kelzo::appletv {

namespace {

const OpackValue::List &emptyList()
{
    static const OpackValue::List empty;
    return empty;
}

const OpackValue::Pairs &emptyPairs()
{
    static const OpackValue::Pairs empty;
    return empty;
}

void appendLe(QByteArray &out, quint64 value, int count)
{
    for (int i = 0; i < count; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The tags of a text or byte array too long for its short form, by the
// size of the length that follows: 1, 2 or 4 bytes.
struct LongTags {
    int oneByte;
    int twoBytes;
    int fourBytes;
};

void packSized(QByteArray &out, const QByteArray &data, int smallBase, int smallMax, LongTags tags)
{
    const qsizetype n = data.size();
    if (n <= smallMax) {
        out.append(char(smallBase + n));
    } else if (n <= 0xFF) {
        out.append(char(tags.oneByte));
        appendLe(out, quint64(n), 1);
    } else if (n <= 0xFFFF) {
        out.append(char(tags.twoBytes));
        appendLe(out, quint64(n), 2);
    } else {
        out.append(char(tags.fourBytes));
        appendLe(out, quint64(n), 4);
    }
    out.append(data);
}

void packInto(QByteArray &out, const OpackValue &value);

void packInteger(QByteArray &out, qint64 v)
{
    if (v == -1) {
        out.append(char(0x07));
    } else if (v >= 0 && v <= 39) {
        out.append(char(0x08 + v));
    } else if (v >= -128 && v <= 127) {
        out.append(char(0x30));
        appendLe(out, quint64(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        out.append(char(0x31));
        appendLe(out, quint64(v), 2);
    } else if (v >= -2147483648LL && v <= 2147483647LL) {
        out.append(char(0x32));
        appendLe(out, quint64(v), 4);
    } else {
        out.append(char(0x33));
        appendLe(out, quint64(v), 8);
    }
}

template <typename Items, typename Write>
void packContainer(QByteArray &out, const Items &items, int base, Write write)
{
    const qsizetype count = qsizetype(items.size());
    out.append(char(base + (count < 15 ? count : 0x0F)));
    for (const auto &item : items)
        write(item);
    if (count >= 15)
        out.append(char(0x03));
}

void packPairs(QByteArray &out, const OpackValue::Pairs &pairs)
{
    packContainer(out, pairs, 0xE0, [&out](const auto &pair) {
        packInto(out, pair.first);
        packInto(out, pair.second);
    });
}

void packInto(QByteArray &out, const OpackValue &value)
{
    switch (value.kind()) {
    case OpackValue::Kind::null:
        out.append(char(0x04));
        return;
    case OpackValue::Kind::boolean:
        out.append(char(value.toBool() ? 0x01 : 0x02));
        return;
    case OpackValue::Kind::integer:
        packInteger(out, value.toInteger());
        return;
    case OpackValue::Kind::real: {
        out.append(char(0x36));
        appendLe(out, std::bit_cast<quint64>(value.toReal()), 8);
        return;
    }
    case OpackValue::Kind::text:
        // A text's long tags name the count of length bytes (0x64: four).
        packSized(out, value.toText().toUtf8(), 0x40, 32, {0x61, 0x62, 0x64});
        return;
    case OpackValue::Kind::bytes:
        // A byte array's name a power of two (0x93: four).
        packSized(out, value.toBytes(), 0x70, 32, {0x91, 0x92, 0x93});
        return;
    case OpackValue::Kind::list:
        packContainer(out, value.list(), 0xD0, [&out](const OpackValue &item) { packInto(out, item); });
        return;
    case OpackValue::Kind::map:
        packPairs(out, value.pairs());
        return;
    }
}

// Reads one value at a time; every read is checked against the end of the data.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    OpackValue read(int depth)
    {
        if (m_pos >= m_data.size())
            throw OpackError(QStringLiteral("Unexpected end of OPACK data"));
        const quint8 tag = quint8(m_data[m_pos++]);
        if (tag == 0x01)
            return true;
        if (tag == 0x02)
            return false;
        if (tag == 0x04)
            return {};
        if (tag == 0x05)
            return remember(OpackValue(take(16)));
        if (tag == 0x06)
            return remember(OpackValue(qint64(readLe(8))));
        if (tag == 0x07)
            return qint64(-1);
        if (tag >= 0x08 && tag <= 0x2F)
            return qint64(tag - 8);
        if (tag == 0x35) {
            const quint32 bits = quint32(readLe(4));
            return remember(OpackValue(double(std::bit_cast<float>(bits))));
        }
        if (tag == 0x36)
            return remember(OpackValue(std::bit_cast<double>(readLe(8))));
        if (tag >= 0x30 && tag <= 0x3F)
            return remember(OpackValue(readInteger(qsizetype(1) << (tag & 0x0F))));
        if (tag >= 0x40 && tag <= 0x60)
            return remember(OpackValue(text(take(tag - 0x40))));
        if (tag >= 0x61 && tag <= 0x64)
            return remember(OpackValue(text(take(readLength(tag & 0x0F)))));
        if (tag >= 0x70 && tag <= 0x90)
            return remember(OpackValue(take(tag - 0x70)));
        if (tag >= 0x91 && tag <= 0x94)
            return remember(OpackValue(take(readLength(1 << ((tag & 0x0F) - 1)))));
        if (tag >= 0xA0 && tag <= 0xC0)
            return reference(quint64(tag - 0xA0));
        if (tag >= 0xC1 && tag <= 0xC4)
            return reference(readLe(tag - 0xC0));
        if (tag >= 0xD0 && tag <= 0xDF)
            return readList(tag, depth + 1);
        if (tag >= 0xE0)
            return readMap(tag, depth + 1);
        throw OpackError(QStringLiteral("Unsupported OPACK tag 0x") + QString::number(tag, 16));
    }

private:
    void need(quint64 count) const
    {
        if (count > quint64(m_data.size() - m_pos))
            throw OpackError(QStringLiteral("OPACK value runs past the end of the data (needs %1 bytes at %2 of %3)")
                                 .arg(qulonglong(count))
                                 .arg(m_pos)
                                 .arg(m_data.size()));
    }

    QByteArray take(quint64 count)
    {
        need(count);
        const QByteArray out = m_data.mid(m_pos, qsizetype(count));
        m_pos += qsizetype(count);
        return out;
    }

    // Unsigned little-endian; bytes beyond the eighth add nothing.
    quint64 readLe(qsizetype count)
    {
        need(quint64(count));
        quint64 value = 0;
        for (qsizetype i = 0; i < count && i < 8; ++i)
            value |= quint64(quint8(m_data[m_pos + i])) << (8 * i);
        m_pos += count;
        return value;
    }

    qint64 readInteger(qsizetype count)
    {
        const quint64 raw = readLe(count);
        if (count < 8 && (raw >> (8 * count - 1)) & 1)
            return qint64(raw) - (qint64(1) << (8 * count));
        return qint64(raw);
    }

    quint64 readLength(int count) { return readLe(count); }

    static QString text(const QByteArray &utf8)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString out = decoder.decode(utf8);
        if (decoder.hasError())
            throw OpackError(QStringLiteral("Invalid UTF-8 in OPACK text"));
        return out;
    }

    // Equal texts and numbers are kept once; every byte array is kept.
    OpackValue remember(const OpackValue &value)
    {
        const std::optional<QString> key = identity(value);
        if (!key || !m_seen.contains(*key)) {
            if (key)
                m_seen.insert(*key);
            m_objects.push_back(value);
        }
        return value;
    }

    static std::optional<QString> identity(const OpackValue &value)
    {
        switch (value.kind()) {
        case OpackValue::Kind::text:
            return QStringLiteral("t") + value.toText();
        case OpackValue::Kind::integer:
            return QStringLiteral("n") + QString::number(value.toInteger());
        case OpackValue::Kind::real: {
            const double d = value.toReal();
            // A whole number equals the integer of the same value; NaN equals nothing.
            if (std::isnan(d))
                return std::nullopt;
            if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
                return QStringLiteral("n") + QString::number(qint64(d));
            return QStringLiteral("d") + QString::number(std::bit_cast<quint64>(d));
        }
        default:
            return std::nullopt;
        }
    }

    OpackValue reference(quint64 index) const
    {
        if (index >= m_objects.size())
            throw OpackError(QStringLiteral("OPACK back-reference %1 out of range (%2 objects)").arg(qulonglong(index)).arg(qulonglong(m_objects.size())));
        return m_objects[size_t(index)];
    }

    void checkDepth(int depth) const
    {
        if (depth > Opack::kMaxDepth)
            throw OpackError(QStringLiteral("OPACK nesting deeper than %1 levels").arg(Opack::kMaxDepth));
    }

    bool atTerminator()
    {
        if (m_pos >= m_data.size())
            throw OpackError(QStringLiteral("Unexpected end of OPACK data"));
        if (quint8(m_data[m_pos]) != 0x03)
            return false;
        ++m_pos;
        return true;
    }

    OpackValue readList(quint8 tag, int depth)
    {
        checkDepth(depth);
        OpackValue::List items;
        const int count = tag & 0x0F;
        if (count == 0x0F) {
            while (!atTerminator())
                items.push_back(read(depth));
        } else {
            for (int i = 0; i < count; ++i)
                items.push_back(read(depth));
        }
        return items;
    }

    OpackValue readMap(quint8 tag, int depth)
    {
        checkDepth(depth);
        OpackValue::Pairs pairs;
        const int count = tag & 0x0F;
        auto readPair = [&] {
            OpackValue key = read(depth);
            OpackValue value = read(depth);
            pairs.emplace_back(std::move(key), std::move(value));
        };
        if (count == 0x0F) {
            while (!atTerminator())
                readPair();
        } else {
            for (int i = 0; i < count; ++i)
                readPair();
        }
        return pairs;
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    std::vector<OpackValue> m_objects;
    QSet<QString> m_seen;
};

QString realText(double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d)) + QStringLiteral(".0");
    return QString::number(d, 'g', 17);
}

QString keyText(const OpackValue &key)
{
    switch (key.kind()) {
    case OpackValue::Kind::text:
        return key.toText();
    case OpackValue::Kind::integer:
        return QString::number(key.toInteger());
    case OpackValue::Kind::real:
        return realText(key.toReal());
    case OpackValue::Kind::boolean:
        return key.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case OpackValue::Kind::null:
        return QStringLiteral("null");
    default:
        return key.typeName();
    }
}

} // namespace

OpackValue::OpackValue(const OpackMap &map)
{
    Pairs pairs;
    pairs.reserve(map.entries().size());
    for (const auto &[key, value] : map.entries())
        pairs.emplace_back(OpackValue(key), value);
    m_value = std::move(pairs);
}

const OpackValue::List &OpackValue::list() const
{
    return kind() == Kind::list ? std::get<List>(m_value) : emptyList();
}

const OpackValue::Pairs &OpackValue::pairs() const
{
    return kind() == Kind::map ? std::get<Pairs>(m_value) : emptyPairs();
}

const OpackValue *OpackValue::find(const QString &key) const
{
    for (const auto &pair : pairs())
        if (pair.first.kind() == Kind::text && pair.first.toText() == key)
            return &pair.second;
    return nullptr;
}

QString OpackValue::typeName() const
{
    switch (kind()) {
    case Kind::null:
        return QStringLiteral("Null");
    case Kind::boolean:
        return QStringLiteral("bool");
    case Kind::integer:
        return QStringLiteral("int");
    case Kind::real:
        return QStringLiteral("double");
    case Kind::text:
        return QStringLiteral("String");
    case Kind::bytes:
        return QStringLiteral("Uint8List");
    case Kind::list:
        return QStringLiteral("List<dynamic>");
    case Kind::map:
        return QStringLiteral("Map<dynamic, dynamic>");
    }
    return QString();
}

OpackMap::OpackMap(std::initializer_list<std::pair<QString, OpackValue>> entries)
{
    for (const auto &[key, value] : entries)
        insert(key, value);
}

void OpackMap::insert(const QString &key, const OpackValue &value)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_entries[size_t(*found)].second = value;
        return;
    }
    m_index.insert(key, qsizetype(m_entries.size()));
    m_entries.emplace_back(key, value);
}

const OpackValue *OpackMap::find(const QString &key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.cend() ? nullptr : &m_entries[size_t(*found)].second;
}

QByteArray Opack::pack(const OpackMap &map)
{
    return packValue(OpackValue(map));
}

QByteArray Opack::packValue(const OpackValue &value)
{
    QByteArray out;
    packInto(out, value);
    return out;
}

OpackValue Opack::unpack(const QByteArray &bytes)
{
    Reader reader(bytes);
    return reader.read(0);
}

OpackMap Opack::unpackMap(const QByteArray &bytes)
{
    const OpackValue value = unpack(bytes);
    if (value.kind() != OpackValue::Kind::map)
        throw OpackError(QStringLiteral("Expected OPACK map, got ") + value.typeName());
    OpackMap out;
    for (const auto &[key, item] : value.pairs())
        out.insert(keyText(key), item);
    return out;
}

} // namespace kelzo::appletv
