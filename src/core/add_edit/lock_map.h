#pragma once

// The record's lock data (the "installer" object of its `data` map) as the
// add and edit forms read it; screens take the typed FormLock instead.
#include "core/add_edit/device_form_rules.h"
#include "core/common/json.h"

namespace kelzo {

// The record's data map; data that is not a JSON object counts as none.
Json recordLockMap(const DeviceItem &record);
// The form's copy of the record's lock data.
Json prepareLockMap(AppContext &context, const DeviceItem &record, LockMapCompletion completion);
bool lockMapLockOn(const Json &lockMap);
// True while the lock is on and the device property's function is locked.
bool lockMapLocks(const Json &lockMap, const QString &functionKey);
FormLock formLockOf(const Json &lockMap);

} // namespace kelzo
