#pragma once

// What the KV-719's switches' JSON means beyond the shared readers: their
// port numbers, the digits of a route mask, and the edits of a routing list.
#include "core/common/json_read.h"

#include <QString>
#include <algorithm>

namespace kelzo::kv719 {

// A port number from a switch's reply. One past any switch's ports reads as
// the fallback, so adding a switch's offset to it stays in range.
inline int portNumber(const Json &record, const char *name, int fallback = 0)
{
    constexpr qint64 limit = 1 << 16;
    return int(json::toIntIn(json::at(record, {name}), -limit, limit, fallback));
}

// The digits of a route mask, least significant first (character n stands for
// port n), padded with "0" to pad places.
inline QString maskBits(qint64 mask, int pad)
{
    QString bits = QString::number(mask < 0 ? 0 : mask, 2);
    std::reverse(bits.begin(), bits.end());
    while (bits.size() < pad)
        bits.append(u'0');
    return bits;
}

// A routing list ("inputs" or "outputs") in port order, by `portKey`.
inline void sortBy(Json &list, const char *portKey)
{
    if (!list.is_array())
        return;
    std::stable_sort(list.begin(), list.end(),
                     [portKey](const Json &a, const Json &b) { return json::memberInt(a, portKey) < json::memberInt(b, portKey); });
}

// A routing list without the entry of switch-local port `local`.
inline void removePort(Json &list, const char *portKey, int local)
{
    if (!list.is_array())
        return;
    Json kept = Json::array();
    for (const Json &entry : list) {
        if (!(json::hasValue(entry, portKey) && json::memberInt(entry, portKey) == local))
            kept.push_back(entry);
    }
    list = std::move(kept);
}

} // namespace kelzo::kv719
