#pragma once

// Reading pasted raw configuration text into device maps before they go to
// the store's sync merge: the strict parse, the key/value filter, and the
// preparation that keeps what the text does not really carry (layouts
// shortened for the on-screen view, secrets hidden by the export) as stored.
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo {

class DeviceData;

// The text is JSON, but not a list of device maps.
class RawConfigFormatError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// The maps of an array of objects, or of a single object; nullopt for any
// other root. Throws RawConfigFormatError for an element that is no object
// and KelzoException (the parser's message) for text that is not JSON.
std::optional<QList<Json>> parseRawConfigInput(const QString &text);

// The value a filter key reads: "kvid" falls back to "kvId", "displayname"
// to "displayName"; missing is the empty text.
QString readRawConfigFilterField(const Json &record, const QString &key);
// The records whose key value contains the value (any case); all of them
// when the trimmed key or value is empty.
QList<Json> filterRawConfig(const QList<Json> &records, const QString &key, const QString &value);

// A layout text cut down by the on-screen view ("[omitted: N chars]" or
// ending in "…[truncated N chars]").
bool isShortenedLayout(const Json &value);

struct RawConfigPrepared {
    QList<Json> records;
    int layoutsKept = 0;    // shortened layouts replaced by the stored ones
    int secretsRestored = 0; // records whose hidden secrets came from the store
    int secretsMissing = 0;  // records with hidden secrets and no stored device to take them from
    QString error;          // set: nothing may be applied
};

// Matches each record to a stored one by address, tag and model (as the
// merge does, when exactly one matches) and puts the stored layout in place
// of a shortened one and the stored secrets in place of "***". A shortened
// layout with no stored device to take it from refuses the whole text.
RawConfigPrepared prepareRawConfigImport(const QList<Json> &records, const DeviceData &store);

} // namespace kelzo
