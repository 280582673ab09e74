/*
 * Turns editor text into an ordered list of key and URL pairs and back, and derives from that list
 * what the editor compares, refuses or offers as menu items. Parsing first sorts lines into keyed
 * entries and bare URLs, then numbers the bare ones once every typed key is known. The map is
 * searched as a plain list, so it is the helpers, not the container, that keep parsed keys unique.
 */
#include "core/layout/editor/stream_url_map.h"

#include "core/layout/editor/panel_picker_lists.h"
#include "core/layout/model/layout_json.h"
#include "core/streams/stream_url.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

// Overwrites in place when the key exists, so the later line gives the URL and the earlier one the
// position.
void putStreamUrl(StreamUrlMap &map, const QString &key, const QString &url)
{
    for (auto &entry : map) {
        if (entry.first == key) {
            entry.second = url;
            return;
        }
    }
    map.append({key, url});
}

bool hasStreamUrlKey(const StreamUrlMap &map, const QString &key)
{
    return std::any_of(map.cbegin(), map.cend(), [&](const auto &entry) { return entry.first == key; });
}

// "rtsp://a|rtsp://b": every part a URL, so the bars separate sources.
std::optional<QStringList> barSeparatedStreamUrls(const QString &line)
{
    QStringList parts = line.split(QLatin1Char('|'));
    for (QString &part : parts)
        part = part.trimmed();
    if (parts.size() < 2)
        return std::nullopt;
    for (const QString &part : parts) {
        if (part.isEmpty() || !streams::StreamPreviewUrlTypes::looksLikeStreamUrl(part))
            return std::nullopt;
    }
    return parts;
}

} // namespace

StreamUrlMap parseStreamUrlLines(const QString &text)
{
    StreamUrlMap keyed;
    QStringList unkeyed;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // A line with even one part that is no stream URL yields nothing here and falls through to
        // the key split below.
        if (line.contains(QLatin1Char('|'))) {
            if (const auto urls = barSeparatedStreamUrls(line)) {
                unkeyed.append(*urls);
                continue;
            }
        }
        // Only the first separator splits, so further bars stay in the URL; a tab counts only in a
        // line without bars.
        qsizetype separator = line.indexOf(QLatin1Char('|'));
        if (separator < 0)
            separator = line.indexOf(QLatin1Char('\t'));
        if (separator < 0) {
            unkeyed.append(line);
            continue;
        }
        const QString key = line.left(separator).trimmed();
        const QString url = line.mid(separator + 1).trimmed();
        // A key without a URL is dropped and leaves an earlier entry of that key as it was.
        if (url.isEmpty())
            continue;
        putStreamUrl(keyed, key, url);
    }
    if (unkeyed.isEmpty())
        return keyed;
    if (unkeyed.size() == 1 && keyed.isEmpty())
        return {{QString(), unkeyed.first()}};
    StreamUrlMap result = keyed;
    int counter = 0;
    for (const QString &url : unkeyed) {
        // With "1" typed as a key, three bare URLs get "0", "2" and "3".
        while (hasStreamUrlKey(result, QString::number(counter)))
            ++counter;
        result.append({QString::number(counter), url});
        ++counter;
    }
    return result;
}

QString formatStreamUrlMap(const StreamUrlMap &map)
{
    QStringList lines;
    lines.reserve(map.size());
    for (const auto &[key, url] : map)
        lines.append(key.isEmpty() ? url : key + QLatin1Char('|') + url);
    return lines.join(QLatin1Char('\n'));
}

bool streamUrlMapsEqual(const StreamUrlMap &a, const StreamUrlMap &b)
{
    if (a.size() != b.size())
        return false;
    // Equal sizes plus a match for each entry of `a` prove equality only while keys are unique
    // within each map.
    for (const auto &[key, url] : a) {
        const auto found = std::find_if(b.cbegin(), b.cend(), [&](const auto &entry) { return entry.first == key; });
        if (found == b.cend() || found->second != url)
            return false;
    }
    return true;
}

QStringList nonStreamUrls(const StreamUrlMap &map)
{
    QStringList refused;
    for (const auto &entry : map) {
        if (!streams::StreamPreviewUrlTypes::looksLikeStreamUrl(entry.second))
            refused.append(streams::redactStreamUrl(entry.second));
    }
    return refused;
}

QStringList streamSourceKeys(const StreamUrlMap &map)
{
    QStringList keys;
    for (const auto &[key, url] : map)
        if (!key.isEmpty())
            keys << key;
    return keys;
}

QList<LayoutActionItem> withStreamSourceItems(const QList<LayoutActionItem> &items, const StreamUrlMap &map,
                                              const QString &variableId)
{
    if (variableId.isEmpty())
        return items;
    QList<LayoutActionItem> result = items;
    for (const auto &[key, url] : map) {
        if (key.isEmpty())
            continue;
        // Searches `result`, not `items`, so entries added by this loop count as covering too.
        const bool covered = std::any_of(result.cbegin(), result.cend(), [&](const LayoutActionItem &item) {
            return item.setVariableId == variableId && valueText(item.setVariableValue) == key;
        });
        if (covered)
            continue;
        LayoutActionItem item(streamSourceMenuLabel(key, url));
        item.setVariableId = variableId;
        // The key is stored as a JSON string even when it is made of digits.
        item.setVariableValue = Json(key.toStdString());
        result << item;
    }
    return result;
}

} // namespace kelzo::layout
