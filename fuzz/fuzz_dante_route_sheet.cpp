// Feeds arbitrary text to the route sheet reader (JSON or CSV by its first
// character) and arbitrary datagrams to the ARC reply readers. The first byte
// chooses: even for a sheet, odd for replies, split into datagrams at each
// "\n--\n". A sheet that reads must read again, unchanged, from its own JSON.
#include "core/dante/dante_arc_frames.h"
#include "core/dante/dante_route_sheet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::dante;
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    if (data[0] % 2 == 0) {
        try {
            const DanteRouteSheet sheet = DanteRouteSheet::parse(QString::fromUtf8(bytes));
            for (const DanteRouteEntry &route : sheet.routes)
                if (!route.isValid())
                    std::abort();
            const DanteRouteSheet again = DanteRouteSheet::parse(sheet.toJsonString());
            if (again.routes != sheet.routes)
                std::abort();
            DanteRouteSheet::parse(sheet.toCsv());
        } catch (const KelzoException &) {
        }
        return 0;
    }

    QList<QByteArray> replies;
    for (const QByteArray &part : bytes.split('\n'))
        replies.append(part);
    for (const QByteArray &reply : std::as_const(replies)) {
        arc::sequenceOf(reply);
        arc::commandOf(reply);
        for (const QString &text : arc::extractAsciiStrings(reply))
            if (text.size() < 2)
                std::abort();
    }
    if (const auto count = arc::parseRxChannelCount(replies); count && *count < 0)
        std::abort();
    const DanteArcExchangeResult exchange{QByteArray("\x28\x30", 2), replies, DanteArcFraming::wrap2830};
    arc::repliesContainAscii(replies, QStringLiteral("Desk"));
    arc::confidenceForMake(exchange, QStringLiteral("L"), QStringLiteral("Desk"), exchange);
    arc::confidenceForClear(QStringLiteral("L"), std::nullopt, exchange, exchange);
    exchange.debugHex();
    return 0;
}
