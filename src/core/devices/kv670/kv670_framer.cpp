/*
 * Finds complete replies in the text collected from the controller. The earliest known header in
 * the buffer starts a frame, and the end mark after it closes it; text that can't begin a header
 * is let go. While a frame is unfinished the buffer stays as it is and the next call searches it
 * again.
 */
#include "core/devices/kv670/kv670_framer.h"

namespace kelzo::kv670 {

namespace {

const QLatin1String kLineEnd("\r\n");
const QLatin1String kEmptyLine("\r\n\r\n");

} // namespace

// This list decides what is cut out as a frame; what kind the frame is comes later, from the list
// in replyKindOf().
const QStringList &KV670Framer::replyHeaders()
{
    static const QStringList headers = {kBanner,
                                        QStringLiteral("device json string:"),
                                        QStringLiteral("matrix information:"),
                                        QStringLiteral("matrix audio information:"),
                                        QStringLiteral("matrix video information:"),
                                        QStringLiteral("scene json string:"),
                                        QStringLiteral("Video wall information:"),
                                        QStringLiteral("devices json info"),
                                        QStringLiteral("devices status info"),
                                        QStringLiteral("scene list:")};
    return headers;
}

std::optional<ReplyFramer::Cut> KV670Framer::cutReply(const QString &buffer) const
{
    qsizetype start = -1;
    QString header;
    qsizetype longest = 0;
    for (const QString &candidate : replyHeaders()) {
        longest = std::max(longest, candidate.size());
        const qsizetype at = buffer.indexOf(candidate);
        // The smallest position wins, not the order of the list, so replies leave in the order
        // they came.
        if (at >= 0 && (start < 0 || at < start)) {
            start = at;
            header = candidate;
        }
    }
    if (start < 0) {
        // Nothing here starts a frame; keep only what could be the start of a header.
        const qsizetype spare = buffer.size() - (longest - 1);
        // The longest header has 25 characters, so the last 24 stay: a header split between two
        // segments is still found when its rest arrives. Of 100 characters without a header, 76
        // go.
        if (spare <= 0)
            return std::nullopt;
        return Cut{0, spare, 0};
    }
    const QLatin1String mark = header == kBanner ? kLineEnd : kEmptyLine;
    // Searched from behind the header, so a blank line before it can't be taken for its end.
    const qsizetype at = buffer.indexOf(mark, start + header.size());
    if (at < 0) {
        // A frame past any dump a controller sends never ends: it goes, and the input starts afresh.
        if (buffer.size() - start > kMaxFrameChars)
            return Cut{0, buffer.size(), 0};
        return std::nullopt;
    }
    const qsizetype end = at + mark.size();
    return Cut{end, end, start};
}

ReplyFramer::Greeting KV670Framer::readGreeting(const QString &buffer) const
{
    const qsizetype at = buffer.indexOf(kBanner);
    // A banner whose line end has not arrived is no greeting yet.
    if (at < 0 || buffer.indexOf(kLineEnd, at + kBanner.size()) < 0)
        return {};
    return {true, true, 0};
}

} // namespace kelzo::kv670
