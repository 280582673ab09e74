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
// The page sizes tried for a file whose header and log do not tell it, the
// most common first (the first of a tie is taken).
constexpr std::array<qint64, 8> kPageSizes{4096, 1024, 2048, 8192, 16384, 32768, 65536, 512};
// Up to this many bytes a file is read whole under each page size tried;
// a larger one in this many stretches of its bytes, spread over the file.
constexpr qint64 kWholeScoreBytes = qint64(4) << 20;
constexpr qint64 kScoreWindows = 32;
constexpr qint64 kScoreWindowBytes = 65536; // the largest page, so every size has whole pages in it

enum : quint8 { kIndexInterior = 0x02, kTableInterior = 0x05, kIndexLeaf = 0x0a, kTableLeaf = 0x0d };

bool validPageSize(qint64 size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

const uchar *bytesOf(const QByteArray &bytes) { return reinterpret_cast<const uchar *>(bytes.constData()); }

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
    const uchar *begin = bytesOf(payload);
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

// The committed frames of a write-ahead log: each page's last one.
struct WalIndex {
    QHash<quint32, qsizetype> pages; // page -> offset of its data in the log
    qint64 pageSize = 0;
    // The pages the file has after the last commit.
    qint64 commitPages = 0;
    bool damagedBeforeCommits = false;
};

WalIndex readWalIndex(const QByteArray &wal)
{
    WalIndex index;
    if (wal.size() < kWalHeaderBytes)
        return index;
    const uchar *header = bytesOf(wal);
    const quint32 magic = qFromBigEndian<quint32>(header);
    if (magic != 0x377f0682 && magic != 0x377f0683)
        return index;
    const bool bigEndianSums = magic & 1;
    const qint64 pageSize = qFromBigEndian<quint32>(header + 8);
    if (!validPageSize(pageSize))
        return index;
    const auto sum = [bigEndianSums](const uchar *at, qint64 bytes, quint32 &s0, quint32 &s1) {
        for (qint64 i = 0; i + 8 <= bytes; i += 8) {
            s0 += (bigEndianSums ? qFromBigEndian<quint32>(at + i) : qFromLittleEndian<quint32>(at + i)) + s1;
            s1 += (bigEndianSums ? qFromBigEndian<quint32>(at + i + 4) : qFromLittleEndian<quint32>(at + i + 4)) + s0;
        }
    };
    quint32 seed0 = 0;
    quint32 seed1 = 0;
    sum(header, 24, seed0, seed1);
    if (seed0 != qFromBigEndian<quint32>(header + 24) || seed1 != qFromBigEndian<quint32>(header + 28))
        return index;
    QHash<quint32, qsizetype> pending;
    bool failed = false;
    const qsizetype frameBytes = kWalFrameHeaderBytes + qsizetype(pageSize);
    for (qsizetype at = kWalHeaderBytes; frameBytes <= wal.size() - at; at += frameBytes) {
        const uchar *frame = header + at;
        quint32 s0 = seed0;
        quint32 s1 = seed1;
        sum(frame, 8, s0, s1);
        sum(frame + kWalFrameHeaderBytes, pageSize, s0, s1);
        const quint32 stored0 = qFromBigEndian<quint32>(frame + 16);
        const quint32 stored1 = qFromBigEndian<quint32>(frame + 20);
        const quint32 page = qFromBigEndian<quint32>(frame);
        const bool valid = std::memcmp(frame + 8, header + 16, 8) == 0 && s0 == stored0 && s1 == stored1 && page != 0;
        // Each frame's sums go on from those its predecessor stored: a
        // frame damaged in its page leaves the frames after it checkable.
        seed0 = stored0;
        seed1 = stored1;
        if (!valid) {
            failed = true;
            continue;
        }
        pending.insert(page, at + kWalFrameHeaderBytes);
        if (qFromBigEndian<quint32>(frame + 4) != 0) {
            index.commitPages = qFromBigEndian<quint32>(frame + 4);
            for (auto it = pending.cbegin(); it != pending.cend(); ++it)
                index.pages.insert(it.key(), it.value());
            pending.clear();
            index.damagedBeforeCommits = index.damagedBeforeCommits || failed;
        }
    }
    if (!index.pages.isEmpty())
        index.pageSize = pageSize;
    return index;
}

class PageFile
{
public:
    PageFile(QByteArray bytes, QByteArray wal) : m_bytes(std::move(bytes)), m_wal(std::move(wal)) {}

    // Finds the file's page size and reserved bytes; false (with why) when
    // no page can be read.
    bool load(const SqliteRowCheck &check, QString *error);

    qint64 pageSize() const { return m_pageSize; }
    qint64 usable() const { return m_pageSize - m_reserved; }
    qint64 filePages() const { return m_bytes.size() / m_pageSize; }
    bool logDamaged() const { return m_log.damagedBeforeCommits; }

    // Pages the file held are not there: it is cut short of whole pages, or
    // of the pages its last commit or its header says it has.
    bool pagesMissing() const
    {
        if (m_bytes.size() % m_pageSize != 0)
            return true;
        qint64 held = walUsed() ? m_log.commitPages : 0;
        if (const uchar *first = page(1); !held && first && std::memcmp(first, kMagic, sizeof kMagic) == 0
                                          && qFromBigEndian<quint32>(first + 24) == qFromBigEndian<quint32>(first + 92))
            held = qFromBigEndian<quint32>(first + 28);
        for (qint64 number = filePages() + 1; number <= held; ++number)
            if (!page(number))
                return true;
        return false;
    }
    qint64 bytes() const { return m_bytes.size() + m_wal.size(); }

    // Every page there is, in order: the file's, then those only the log has.
    std::vector<qint64> pageNumbers() const
    {
        std::vector<qint64> numbers;
        numbers.reserve(size_t(filePages()));
        for (qint64 number = 1; number <= filePages(); ++number)
            numbers.push_back(number);
        if (walUsed())
            for (auto it = m_log.pages.cbegin(); it != m_log.pages.cend(); ++it)
                if (qint64(it.key()) > filePages())
                    numbers.push_back(it.key());
        std::sort(numbers.begin() + filePages(), numbers.end());
        return numbers;
    }

    // The page as the file and its committed log give it (pageSize() bytes);
    // none where neither has it.
    const uchar *page(qint64 number) const
    {
        if (number < 1)
            return nullptr;
        if (walUsed() && number <= qint64(UINT32_MAX))
            if (const auto frame = m_log.pages.constFind(quint32(number)); frame != m_log.pages.constEnd())
                return bytesOf(m_wal) + *frame;
        if (number > filePages())
            return nullptr;
        return bytesOf(m_bytes) + (number - 1) * m_pageSize;
    }

    // The free pages as page 1's header names them; false when the list does not read.
    bool freePages(std::vector<bool> &free) const
    {
        const uchar *first = page(1);
        if (!first || std::memcmp(first, kMagic, sizeof kMagic) != 0)
            return false;
        const std::vector<qint64> numbers = pageNumbers();
        if (numbers.empty())
            return false;
        const qint64 last = std::max<qint64>(filePages(), numbers.back());
        free.assign(size_t(last + 1), false);
        qint64 trunk = qFromBigEndian<quint32>(first + 32);
        const qint64 total = qFromBigEndian<quint32>(first + 36);
        const qint64 perTrunk = usable() / 4 - 2;
        qint64 count = 0;
        const auto take = [&](qint64 number) {
            if (number < 1 || number > last || free[size_t(number)])
                return false;
            free[size_t(number)] = true;
            return ++count <= total;
        };
        while (trunk != 0) {
            const uchar *at = page(trunk);
            if (!at || !take(trunk))
                return false;
            const qint64 leaves = qFromBigEndian<quint32>(at + 4);
            if (leaves > perTrunk)
                return false;
            for (qint64 i = 0; i < leaves; ++i)
                if (!take(qFromBigEndian<quint32>(at + 8 + 4 * i)))
                    return false;
            trunk = qFromBigEndian<quint32>(at);
        }
        return count == total;
    }

private:
    bool walUsed() const { return m_log.pageSize == m_pageSize && !m_log.pages.isEmpty(); }
    // How many table rows pass `check` under a page size, in the file's
    // pages or a spread of them; index rows break a tie.
    std::pair<qint64, qint64> score(qint64 size, qint64 reserved, const SqliteRowCheck &check);

    QByteArray m_bytes;
    QByteArray m_wal;
    WalIndex m_log;
    qint64 m_pageSize = 0;
    qint64 m_reserved = 0;
};

class PageRecords
{
public:
    PageRecords(const PageFile &file, qint64 copyBudget) : m_file(file), m_budget(copyBudget) {}

    void readPage(qint64 number, SqlitePageRecords &out)
    {
        const uchar *page = m_file.page(number);
        if (!page)
            return;
        const qint64 usable = m_file.usable();
        const qint64 header = number == 1 ? kFileHeaderBytes : 0;
        if (header + 12 > usable)
            return;
        const quint8 type = page[header];
        const bool table = type == kTableLeaf;
        const bool interior = type == kIndexInterior;
        if (!table && !interior && type != kIndexLeaf)
            return;
        const qint64 pointers = header + (interior ? 12 : 8);
        const qint64 cells = qFromBigEndian<quint16>(page + header + 3);
        const qint64 contentStart = pointers + 2 * cells;
        if (contentStart > usable)
            return;
        // Each cell once, in the order of its place on the page; a cell that
        // would take bytes an earlier one took is none.
        std::vector<qint64> offsets;
        offsets.reserve(size_t(cells));
        for (qint64 i = 0; i < cells; ++i) {
            const qint64 offset = qFromBigEndian<quint16>(page + pointers + 2 * i);
            if (offset >= contentStart && offset + (interior ? 4 : 0) < usable)
                offsets.push_back(offset);
        }
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        const uchar *end = page + usable;
        qint64 taken = 0;
        for (const qint64 offset : offsets) {
            if (offset < taken)
                continue;
            const uchar *at = page + offset + (interior ? 4 : 0);
            const std::optional<quint64> payloadBytes = readVarint(at, end);
            if (!payloadBytes || *payloadBytes > quint64(kLargestPayload))
                continue;
            std::optional<quint64> rowid;
            if (table && !(rowid = readVarint(at, end)))
                continue;
            const uchar *cellEnd = nullptr;
            const std::optional<QByteArray> payload = readPayload(at, end, qint64(*payloadBytes), table, &cellEnd);
            if (!payload)
                continue;
            taken = cellEnd - page;
            std::optional<SqliteRecord> record = parseRecord(*payload);
            if (!record)
                continue;
            if (table) {
                out.tableRows.push_back(std::move(*record));
                out.tableRowIds.push_back(qint64(*rowid));
            } else {
                out.indexRows.push_back(std::move(*record));
            }
        }
    }

private:
    // The payload of a cell whose local part starts at `at`, its overflow
    // pages followed (each page once in this read); `cellEnd` past the cell.
    std::optional<QByteArray> readPayload(const uchar *at, const uchar *end, qint64 bytes, bool table,
                                          const uchar **cellEnd)
    {
        const qint64 usable = m_file.usable();
        const qint64 maxLocal = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
        const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
        qint64 local = bytes;
        if (bytes > maxLocal) {
            const qint64 k = minLocal + (bytes - minLocal) % (usable - 4);
            local = k <= maxLocal ? k : minLocal;
        }
        const qint64 room = end - at;
        if (local > room || (local < bytes && local + 4 > room))
            return std::nullopt;
        std::vector<const uchar *> chain;
        if (local < bytes) {
            qint64 next = qFromBigEndian<quint32>(at + local);
            for (qint64 left = bytes - local; left > 0; left -= usable - 4) {
                const uchar *overflow = m_file.page(next);
                if (!overflow || m_overflowTaken.contains(next))
                    return std::nullopt;
                m_overflowTaken.insert(next);
                chain.push_back(overflow);
                next = qFromBigEndian<quint32>(overflow);
            }
        }
        if (bytes > m_budget)
            return std::nullopt;
        m_budget -= bytes;
        QByteArray payload;
        payload.reserve(qsizetype(bytes));
        payload.append(reinterpret_cast<const char *>(at), qsizetype(local));
        for (const uchar *overflow : chain)
            payload.append(reinterpret_cast<const char *>(overflow + 4),
                           qsizetype(std::min<qint64>(bytes - payload.size(), usable - 4)));
        *cellEnd = at + local + (chain.empty() ? 0 : 4);
        return payload;
    }

    const PageFile &m_file;
    qint64 m_budget;
    QSet<qint64> m_overflowTaken;
};

// What one read may copy: each cell and overflow page is taken once, so
// twice the bytes given is more than a read of sound pages needs.
qint64 copyBudget(const PageFile &file) { return 2 * file.bytes() + 65536; }

bool PageFile::load(const SqliteRowCheck &check, QString *error)
{
    m_log = readWalIndex(m_wal);
    const auto headerOf = [](const uchar *at) {
        std::optional<std::pair<qint64, qint64>> geometry;
        if (std::memcmp(at, kMagic, sizeof kMagic) != 0)
            return geometry;
        qint64 size = qFromBigEndian<quint16>(at + 16);
        if (size == 1)
            size = 65536;
        if (validPageSize(size))
            geometry = std::pair(size, qint64(at[20]));
        return geometry;
    };
    const std::optional<std::pair<qint64, qint64>> header =
        m_bytes.size() >= kFileHeaderBytes ? headerOf(bytesOf(m_bytes)) : std::nullopt;
    const auto usableReserve = [](qint64 size, qint64 reserved) { return reserved < size - 480 ? reserved : 0; };
    if (m_log.pageSize != 0) {
        // The log's frames carry their sums: the page size they were written
        // at is the file's, whatever its header says now.
        m_pageSize = m_log.pageSize;
        const auto logFirst = m_log.pages.constFind(1);
        const std::optional<std::pair<qint64, qint64>> logHeader =
            logFirst != m_log.pages.constEnd() ? headerOf(bytesOf(m_wal) + *logFirst) : std::nullopt;
        if (logHeader && logHeader->first == m_pageSize)
            m_reserved = usableReserve(m_pageSize, logHeader->second);
        else if (header && header->first == m_pageSize)
            m_reserved = usableReserve(m_pageSize, header->second);
        return true;
    }
    // Otherwise the size under which the most rows read: the header's
    // first, so a tie keeps it.
    std::vector<std::pair<qint64, qint64>> candidates;
    if (header)
        candidates.emplace_back(header->first, usableReserve(header->first, header->second));
    for (const qint64 size : kPageSizes)
        if (!header || size != header->first || candidates.front().second != 0)
            candidates.emplace_back(size, 0);
    std::optional<std::pair<qint64, qint64>> best;
    std::pair<qint64, qint64> bestScore{0, 0};
    for (const auto &[size, reserved] : candidates) {
        if (size > m_bytes.size())
            continue;
        const std::pair<qint64, qint64> got = score(size, reserved, check);
        if (!best || got > bestScore) {
            best = std::pair(size, reserved);
            bestScore = got;
        }
    }
    if (best && bestScore == std::pair<qint64, qint64>{0, 0} && header)
        best = candidates.front();
    if (!best || (bestScore == std::pair<qint64, qint64>{0, 0} && !header)) {
        *error = QStringLiteral("no page of the file can be read");
        return false;
    }
    m_pageSize = best->first;
    m_reserved = best->second;
    return true;
}

std::pair<qint64, qint64> PageFile::score(qint64 size, qint64 reserved, const SqliteRowCheck &check)
{
    m_pageSize = size;
    m_reserved = reserved;
    std::vector<qint64> numbers;
    if (m_bytes.size() <= kWholeScoreBytes) {
        numbers = pageNumbers();
    } else {
        const qint64 windows = m_bytes.size() / kScoreWindowBytes;
        for (qint64 w = 0; w < kScoreWindows; ++w) {
            const qint64 window = windows <= kScoreWindows ? w : w * (windows - 1) / (kScoreWindows - 1);
            if (window >= windows)
                break;
            const qint64 first = window * kScoreWindowBytes / size + 1;
            for (qint64 number = first; number < first + kScoreWindowBytes / size; ++number)
                numbers.push_back(number);
        }
    }
    SqlitePageRecords read;
    PageRecords records(*this, copyBudget(*this));
    std::pair<qint64, qint64> got{0, 0};
    for (const qint64 number : numbers) {
        records.readPage(number, read);
        for (const SqliteRecord &row : read.tableRows)
            if (!check || check(row))
                ++got.first;
        got.second += qint64(read.indexRows.size());
        read.tableRows.clear();
        read.tableRowIds.clear();
        read.indexRows.clear();
    }
    return got;
}

} // namespace

SqlitePageRecords readSqlitePages(const QString &path, const SqliteRowCheck &check)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SqlitePageRecords out;
        out.error = file.errorString();
        return out;
    }
    QFile wal(path + QStringLiteral("-wal"));
    return readSqlitePageBytes(file.readAll(), wal.open(QIODevice::ReadOnly) ? wal.readAll() : QByteArray(), check);
}

SqlitePageRecords readSqlitePageBytes(QByteArray bytes, QByteArray wal, const SqliteRowCheck &check)
{
    SqlitePageRecords out;
    PageFile file(std::move(bytes), std::move(wal));
    if (!file.load(check, &out.error))
        return out;
    out.pageSize = file.pageSize();
    out.logDamaged = file.logDamaged();
    out.pagesMissing = file.pagesMissing();
    std::vector<bool> free;
    out.freeListKnown = file.freePages(free);
    PageRecords records(file, copyBudget(file));
    for (const qint64 number : file.pageNumbers())
        if (!out.freeListKnown || !free[size_t(number)])
            records.readPage(number, out);
    return out;
}

SqliteLogState sqliteLogStateOfBytes(const QByteArray &wal)
{
    const WalIndex index = readWalIndex(wal);
    return SqliteLogState{!index.pages.isEmpty(), index.damagedBeforeCommits};
}

SqliteLogState sqliteLogState(const QString &path)
{
    QFile wal(path + QStringLiteral("-wal"));
    if (!wal.open(QIODevice::ReadOnly))
        return {};
    return sqliteLogStateOfBytes(wal.readAll());
}

} // namespace kelzo
