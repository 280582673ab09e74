#pragma once

#include "core/layout/images/media_catalog.h"

#include <optional>

namespace kelzo::test {

// A catalog change with the fields every upsert names.
inline layout::MediaUpsert upsertOf(const QString &hash, qint64 size, std::optional<QString> ref, const QString &type,
                                    layout::MediaProvenance provenance)
{
    layout::MediaUpsert change;
    change.contentSha256 = hash;
    change.byteSize = size;
    change.localRef = std::move(ref);
    change.mediaType = type;
    change.provenance = provenance;
    return change;
}

} // namespace kelzo::test
