#include "core/data/sqlite_page_reader.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace kelzo {

namespace {

constexpr char kMagic[] = "SQLite format 3";
constexpr qsizetype kFileHeaderBytes = 100;
constexpr qsizetype kWalHeaderBytes = 32;
constexpr qsizetype kWalFrameHeaderBytes = 24;
// A larger value than any record of the program's stores: what claims more is no record.
constexpr qint64 kLargestPayload = qint64(1) << 30;

enum : quint8 { kIndexInterior = 0x02, kTableInterior = 0x05, kIndexLeaf = 0x0a, kTableLeaf = 0x0d };

bool validPageSize(qint64 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// An SQLite varint at `at` within `end`: its value, `at` moved past it.
std::optional<quint64> readVarint(const uchar *&at, const uchar *end)
{
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return std::nullopt;
        const uchar byte = *at++;
        if (i == 8)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

// The columns of a record, or none when it does not parse.
std::optional<SqliteRecord> parseRecord(const QByteArray &payload)
{
    const auto *begin = reinterpret_cast<const uchar *>(payload.constData());
    const uchar *end = begin + payload.size();
    const uchar *at = begin;
    const std::optional<quint64> headerBytes = readVarint(at, end);
    if (!headerBytes || *headerBytes > quint64(payload.size()) || *headerBytes < quint64(at - begin))
        return std::nullopt;
    const uchar *headerEnd = begin + *headerBytes;
    std::vector<quint64> types;
    while (at < headerEnd) {
        const std::optional<quint64> type = readVarint(at, headerEnd);
        if (!type)
            return std::nullopt;
        types.push_back(*type);
    }
    SqliteRecord record;
    const uchar *body = headerEnd;
    for (const quint64 type : types) {
        SqliteValue value;
        quint64 size = 0;
        if (type == 0) {
        } else if (type <= 6) {
            static constexpr std::array<int, 7> kIntBytes{0, 1, 2, 3, 4, 6, 8};
            size = quint64(kIntBytes[size_t(type)]);
            value.type = SqliteValue::Type::integer;
        } else if (type == 7) {
            size = 8;
            value.type = SqliteValue::Type::real;
        } else if (type == 8 || type == 9) {
            value.type = SqliteValue::Type::integer;
            value.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            size = (type - 12) / 2;
            value.type = type % 2 == 0 ? SqliteValue::Type::blob : SqliteValue::Type::text;
        } else {
            return std::nullopt;
        }
        if (size > quint64(end - body))
            return std::nullopt;
        if (value.type == SqliteValue::Type::integer && size > 0) {
            qint64 number = (body[0] & 0x80) ? -1 : 0;
            for (quint64 i = 0; i < size; ++i)
                number = qint64(quint64(number) << 8) | body[i];
            value.integer = number;
        } else if (value.type == SqliteValue::Type::text || value.type == SqliteValue::Type::blob) {
            value.bytes = QByteArray(reinterpret_cast<const char *>(body), qsizetype(size));
        }
        body += size;
        record.push_back(std::move(value));
    }
    return record;
}

class PageFile
{
public:
    PageFile(QByteArray bytes, QByteArray wal) : m_bytes(std::move(bytes)), m_wal(std::move(wal)) {}

    bool load(QString *error)
    {
        readWal();
        const bool headerIntact =
            m_bytes.size() >= kFileHeaderBytes && m_bytes.startsWith(QByteArrayLiteral("SQLite format 3\0"));
        if (headerIntact) {
            qint64 size = qFromBigEndian<quint16>(data(m_bytes) + 16);
            if (size == 1)
                size = 65536;
            if (validPageSize(size)) {
                m_pageSize = size;
                m_reserved = quint8(m_bytes.at(20));
            }
        }
        if (m_pageSize == 0 && m_walPageSize != 0)
            m_pageSize = m_walPageSize;
        if (m_pageSize == 0)
            m_pageSize = guessPageSize();
        if (m_pageSize == 0 || m_reserved >= m_pageSize - 480) {
            *error = QStringLiteral("no page of the file can be read");
            return false;
        }
        m_pageCount = std::max<qint64>(m_bytes.size() / m_pageSize, m_walDatabasePages);
        return true;
    }

    qint64 pageCount() const { return m_pageCount; }
    qint64 usable() const { return m_pageSize - m_reserved; }

    // The page as the file and its committed log give it; none past the end.
    const uchar *page(qint64 number) const
    {
        if (number < 1 || number > m_pageCount)
            return nullptr;
        if (const auto frame = m_walPages.constFind(quint32(number)); frame != m_walPages.constEnd())
            return data(m_wal) + *frame;
        const qint64 offset = (number - 1) * m_pageSize;
        if (offset + m_pageSize > m_bytes.size())
            return nullptr;
        return data(m_bytes) + offset;
    }

    // The free pages as page 1's header names them; false when the list does not read.
    bool freePages(QSet<qint64> &free) const
    {
        const uchar *first = page(1);
        if (!first || std::memcmp(first, kMagic, sizeof kMagic) != 0)
            return false;
        qint64 trunk = qFromBigEndian<quint32>(first + 32);
        const qint64 total = qFromBigEndian<quint32>(first + 36);
        const qint64 perTrunk = usable() / 4 - 2;
        while (trunk != 0) {
            const uchar *at = page(trunk);
            if (!at || free.contains(trunk) || free.size() > total)
                return false;
            free.insert(trunk);
            const qint64 leaves = qFromBigEndian<quint32>(at + 4);
            if (leaves > perTrunk)
                return false;
            for (qint64 i = 0; i < leaves; ++i)
                free.insert(qFromBigEndian<quint32>(at + 8 + 4 * i));
            trunk = qFromBigEndian<quint32>(at);
        }
        return free.size() == total;
    }

private:
    static const uchar *data(const QByteArray &bytes) { return reinterpret_cast<const uchar *>(bytes.constData()); }

    // The committed frames of the write-ahead log, each page's last one.
    void readWal()
    {
        if (m_wal.size() < kWalHeaderBytes)
            return;
        const uchar *header = data(m_wal);
        const quint32 magic = qFromBigEndian<quint32>(header);
        if (magic != 0x377f0682 && magic != 0x377f0683)
            return;
        const bool bigEndianSums = magic & 1;
        const qint64 pageSize = qFromBigEndian<quint32>(header + 8);
        if (!validPageSize(pageSize))
            return;
        quint32 s0 = 0;
        quint32 s1 = 0;
        const auto sum = [&](const uchar *at, qint64 bytes) {
            for (qint64 i = 0; i + 8 <= bytes; i += 8) {
                s0 += (bigEndianSums ? qFromBigEndian<quint32>(at + i) : qFromLittleEndian<quint32>(at + i)) + s1;
                s1 += (bigEndianSums ? qFromBigEndian<quint32>(at + i + 4) : qFromLittleEndian<quint32>(at + i + 4)) + s0;
            }
        };
        sum(header, 24);
        if (s0 != qFromBigEndian<quint32>(header + 24) || s1 != qFromBigEndian<quint32>(header + 28))
            return;
        QHash<quint32, qsizetype> pending;
        for (qsizetype at = kWalHeaderBytes; at + kWalFrameHeaderBytes + pageSize <= m_wal.size();
             at += kWalFrameHeaderBytes + pageSize) {
            const uchar *frame = data(m_wal) + at;
            if (std::memcmp(frame + 8, header + 16, 8) != 0)
                break;
            sum(frame, 8);
            sum(frame + kWalFrameHeaderBytes, pageSize);
            if (s0 != qFromBigEndian<quint32>(frame + 16) || s1 != qFromBigEndian<quint32>(frame + 20))
                break;
            pending.insert(qFromBigEndian<quint32>(frame), at + kWalFrameHeaderBytes);
            if (const quint32 pages = qFromBigEndian<quint32>(frame + 4); pages != 0) {
                for (auto it = pending.cbegin(); it != pending.cend(); ++it)
                    m_walPages.insert(it.key(), it.value());
                pending.clear();
                m_walDatabasePages = pages;
            }
        }
        if (!m_walPages.isEmpty())
            m_walPageSize = pageSize;
    }

    // The size under which the most pages parse as b-tree pages.
    qint64 guessPageSize() const
    {
        qint64 best = 0;
        qint64 bestScore = 0;
        for (const qint64 size : {4096, 1024, 2048, 8192, 16384, 32768, 65536, 512}) {
            if (m_bytes.size() < size * 2 || m_bytes.size() % size != 0)
                continue;
            qint64 score = 0;
            for (qint64 offset = size; offset + size <= m_bytes.size(); offset += size) {
                const uchar *at = data(m_bytes) + offset;
                const bool leaf = at[0] == kTableLeaf || at[0] == kIndexLeaf;
                const bool interior = at[0] == kTableInterior || at[0] == kIndexInterior;
                const qint64 cells = qFromBigEndian<quint16>(at + 3);
                if ((leaf || interior) && (interior ? 12 : 8) + 2 * cells <= size)
                    ++score;
            }
            if (score > bestScore) {
                best = size;
                bestScore = score;
            }
        }
        return best;
    }

    QByteArray m_bytes;
    QByteArray m_wal;
    QHash<quint32, qsizetype> m_walPages; // page -> offset of its data in m_wal
    qint64 m_walPageSize = 0;
    qint64 m_walDatabasePages = 0;
    qint64 m_pageSize = 0;
    qint64 m_reserved = 0;
    qint64 m_pageCount = 0;
};

class PageRecords
{
public:
    explicit PageRecords(const PageFile &file) : m_file(file) {}

    void readPage(qint64 number, SqlitePageRecords &out) const
    {
        const uchar *page = m_file.page(number);
        if (!page)
            return;
        const qint64 usable = m_file.usable();
        const qint64 header = number == 1 ? kFileHeaderBytes : 0;
        const quint8 type = page[header];
        const bool table = type == kTableLeaf;
        const bool index = type == kIndexLeaf || type == kIndexInterior;
        if (!table && !index)
            return;
        const qint64 pointers = header + (type == kIndexInterior ? 12 : 8);
        const qint64 cells = qFromBigEndian<quint16>(page + header + 3);
        if (pointers + 2 * cells > usable)
            return;
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 offset = qFromBigEndian<quint16>(page + pointers + 2 * i);
            if (offset < pointers + 2 * cells || offset >= usable)
                continue;
            const uchar *at = page + offset + (type == kIndexInterior ? 4 : 0);
            const uchar *end = page + usable;
            const std::optional<quint64> payloadBytes = readVarint(at, end);
            if (!payloadBytes || *payloadBytes > quint64(kLargestPayload))
                continue;
            if (table && !readVarint(at, end))
                continue;
            const std::optional<QByteArray> payload = readPayload(at, end, qint64(*payloadBytes), table);
            if (!payload)
                continue;
            if (std::optional<SqliteRecord> record = parseRecord(*payload))
                (table ? out.tableRows : out.indexRows).push_back(std::move(*record));
        }
    }

private:
    // The payload of a cell whose local part starts at `at`, its overflow pages followed.
    std::optional<QByteArray> readPayload(const uchar *at, const uchar *end, qint64 bytes, bool table) const
    {
        const qint64 usable = m_file.usable();
        const qint64 maxLocal = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
        const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
        qint64 local = bytes;
        if (bytes > maxLocal) {
            const qint64 k = minLocal + (bytes - minLocal) % (usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        if (local > end - at || (local < bytes && local + 4 > end - at))
            return std::nullopt;
        QByteArray payload(reinterpret_cast<const char *>(at), qsizetype(local));
        if (local == bytes)
            return payload;
        qint64 next = qFromBigEndian<quint32>(at + local);
        QSet<qint64> seen;
        while (payload.size() < bytes) {
            const uchar *overflow = m_file.page(next);
            if (!overflow || seen.contains(next))
                return std::nullopt;
            seen.insert(next);
            const qint64 take = std::min<qint64>(bytes - payload.size(), usable - 4);
            payload.append(reinterpret_cast<const char *>(overflow + 4), qsizetype(take));
            next = qFromBigEndian<quint32>(overflow);
        }
        return payload;
    }

    const PageFile &m_file;
};

} // namespace

SqlitePageRecords readSqlitePages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SqlitePageRecords out;
        out.error = file.errorString();
        return out;
    }
    QFile wal(path + QStringLiteral("-wal"));
    return readSqlitePageBytes(file.readAll(), wal.open(QIODevice::ReadOnly) ? wal.readAll() : QByteArray());
}

SqlitePageRecords readSqlitePageBytes(QByteArray bytes, QByteArray wal)
{
    SqlitePageRecords out;
    PageFile file(std::move(bytes), std::move(wal));
    if (!file.load(&out.error))
        return out;
    QSet<qint64> free;
    out.freeListKnown = file.freePages(free);
    if (!out.freeListKnown)
        free.clear();
    const PageRecords records(file);
    for (qint64 number = 1; number <= file.pageCount(); ++number)
        if (!free.contains(number))
            records.readPage(number, out);
    return out;
}

} // namespace kelzo
