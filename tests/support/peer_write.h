#pragma once

// Another writer (a peer's sync, the agent) changing one key of a stored
// record's map field while a page holds the record: it reads the record as
// listed after a reload, changes the field's JSON and writes the map back.
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "support/wait_task.h"

#include <functional>

namespace kelzo::test {

// `field` is "portnamelist", "modenamelist", "savemodelist" or "data".
inline bool peerChangesStoredMap(DeviceData &store, qint64 id, const char *field, const std::function<void(Json &)> &change)
{
    if (!waitTask(store.getAllDevice()))
        return false;
    for (const DeviceItem &record : std::as_const(store.allDevices)) {
        if (record.id.get() != id)
            continue;
        Json map = record.toMap();
        const QString text = map[field].get<QString>();
        Json value = text.isEmpty() ? Json::object() : jsonDecode(text);
        change(value);
        map[field] = jsonEncode(value);
        return waitTask(store.updateDeviceFromMap(id, map));
    }
    return false;
}

// The field of the record stored under `id`, decoded; null when there is none.
inline Json storedMap(DeviceData &store, qint64 id, const char *field)
{
    waitTask(store.getAllDevice());
    for (const DeviceItem &record : std::as_const(store.allDevices)) {
        if (record.id.get() != id)
            continue;
        const QString text = record.toMap()[field].get<QString>();
        return text.isEmpty() ? Json() : jsonDecode(text);
    }
    return Json();
}

} // namespace kelzo::test
