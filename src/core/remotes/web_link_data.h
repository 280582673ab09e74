#pragma once

// The `data` of a web link record: the address it opens and how.
#include "core/data/device_item.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace kelzo {

class WebLinkData
{
public:
    // The "webUrl" text of the record's data; empty when there is none.
    static QString readWebUrlField(const DeviceItem &record);
    // The trimmed text as a full http or https address with a host; an
    // address without a scheme is read as http.
    static std::optional<QUrl> parseWebUrl(const QString &text);
    // "Required", "Enter a valid http or https URL", or empty when valid.
    static QString validateWebUrlField(const QString &text);
    // {"webUrl": the parsed address (the trimmed text when it does not parse), "openMode": "external"}.
    static QString encodeData(const QString &text);
};

} // namespace kelzo
