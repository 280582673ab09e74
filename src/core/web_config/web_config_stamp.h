#pragma once

// The stamp that each entry of a device list given out by the web
// configuration carries: a short digest of the entry itself, so that a list
// sent back tells which entries the user changed and which record each one
// was read from.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::webconfig {

// The key of the stamp in a given-out entry; a submit and a raw import read
// it as no field of the record.
inline const QString kStampKey = QStringLiteral("kelzoStamp");

// The entry's id, ":", and a short digest of its canonical JSON (keys sorted)
// without the stamp key: an entry left as it was still has the stamp it was
// given out with, and the stamp names the record it was listed from.
QString entryStamp(const Json &entry);
// The id of the record a stamp was given out with; none for a value that is
// no stamp of the form entryStamp makes (not text, no id, not 16 hex digits).
std::optional<qint64> stampedId(const Json &stamp);

// The record as the web configuration gives it out: its redacted map and the
// stamp of that map.
Json givenOutEntry(const DeviceItem &device);
Json givenOutEntries(const QList<DeviceItem> &devices);

// The value an entry carries under the stamp key, whatever it is, taken off
// it; none when the entry has no such key (a list written by hand or by an
// older page).
std::optional<Json> takeStamp(Json &entry);

} // namespace kelzo::webconfig
