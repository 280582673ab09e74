// Feeds arbitrary bytes to the reader of a damaged store file's pages, as a
// file and its write-ahead log: the first four bytes give the log's length.
// What one read copies stays within twice the bytes it was given: each
// value counts as one byte (its type takes one in the record's header) and
// its text or blob.
#include "core/data/sqlite_page_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const size_t walBytes = (size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24)
                            % (size - 3);
    const auto *rest = reinterpret_cast<const char *>(data + 4);
    const size_t fileBytes = size - 4 - walBytes;
    const QByteArray wal(rest + fileBytes, qsizetype(walBytes));
    // The page size is found by the rows a check passes, as the store reads.
    const kelzo::SqlitePageRecords records = kelzo::readSqlitePageBytes(
        QByteArray(rest, qsizetype(fileBytes)), wal, [](const kelzo::SqliteRecord &row) { return row.size() == 2; });
    const kelzo::SqliteLogState log = kelzo::sqliteLogStateOfBytes(wal);
    qsizetype seen = 0;
    for (const auto *rows : {&records.tableRows, &records.indexRows})
        for (const kelzo::SqliteRecord &record : *rows)
            for (const kelzo::SqliteValue &value : record)
                seen += 1 + value.bytes.size();
    if (seen > 2 * qsizetype(size) + 65536 || (log.damagedBeforeCommits && !log.holdsCommits))
        std::abort();
    return 0;
}
