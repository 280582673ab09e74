/*
 * Decodes a reply as UTF-8 and gives nullopt instead of an empty section.
 */
#include "core/devices/kv717/parser.h"

#include "core/common/value_helpers.h"

namespace kelzo::kv717 {

std::optional<Section> readSection(const QByteArray &reply)
{
    Section pairs = extractKeyValuePairs(QString::fromUtf8(reply));
    if (pairs.isEmpty())
        return std::nullopt;
    return pairs;
}

} // namespace kelzo::kv717
