#pragma once

// Layout devices (kvId -2) as the home list stores them, and the route of
// their page.
#include "core/common/json.h"
#include "core/data/device_item.h"

#include <QString>

namespace kelzo::test {

inline const QString kLayoutRoute = QStringLiteral("/MainPageRU-2");

// A layout device's record holding `layoutText`, with `data` as its device data.
inline DeviceItem layoutRecord(qint64 id, const QString &tag, const QString &layoutText, const QString &data = QString())
{
    return DeviceItem::fromMap(Json{{"id", id},           {"tag", tag},          {"ipaddr", ""},
                                    {"username", ""},     {"password", ""},      {"modelid", 10002},
                                    {"kvId", "-2"},       {"kvIdAlt", ""},       {"displayName", ""},
                                    {"modenamelist", ""}, {"portnamelist", ""},  {"savemodelist", ""},
                                    {"data", data},       {"layoutData", layoutText}, {"listorder", id}});
}

} // namespace kelzo::test
