#pragma once

// The installer's per-device lock: which functions of a device's pages are
// locked behind a password. It lives in the record's `data` JSON under
// "installer"; the password only as a salted verifier.
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/services/services_of.h"

#include <QStringList>
#include <optional>

namespace kelzo {


// What a page shows when it refuses a locked function.
inline const QString kLockedByInstaller = QStringLiteral("Locked by installer");

// The section assumed for a record without `data`.
const Json &defaultUserLockMap();
// The "deviceProperties" keys that the lock editor selects together.
const QStringList &commonSelectedList();

// The kind's lockable functions: group -> key -> {"name", "enabled": false, "parent"};
// empty for a kind without them.
Json fetchDeviceSpecificUserLockableMap(ServiceProvider &services, const DeviceItem &record);
inline Json fetchDeviceSpecificUserLockableMap(AppContext &context, const DeviceItem &record)
{
    return fetchDeviceSpecificUserLockableMap(servicesOf(context), record);
}
// The lockable functions of a kind whose device object is not built yet, so
// that its lock can be set up before its pages arrive; empty for other kinds.
Json lockableMapWithoutFamily(const QString &kvId);
// How many lock notices the log took in this run. The pages of one
// application instance share it so a page that asks on every redraw cannot
// flood the log.
struct UserLockNotices {
    static constexpr int kLimit = 10;
    int logged = 0;
};

// False while the record's lock is on and the function is locked, and when
// the record holds lock data that cannot be read (malformed `data`, an
// installer section or locked-function list that is no object); a record
// without lock data is unlocked.
bool checkUserLock(ServiceProvider &services, const DeviceItem &record, const QString &functionKey);
inline bool checkUserLock(AppContext &context, const DeviceItem &record, const QString &functionKey)
{
    return checkUserLock(servicesOf(context), record, functionKey);
}
bool isUserLockSupported(const DeviceItem &record);

// What checking an entered lock password gave.
struct UserLockPasswordCheck {
    bool verified = false;
    // After a successful check against a verifier made with less work than
    // verifiers made now: the `data` text with a fresh verifier in its place.
    std::optional<QString> rehashedData;
    explicit operator bool() const { return verified; }
};

// Checks an entered lock password against the verifier in a record's `data`
// text. Only a verifier of the known function and of at least the minimum
// strength can verify: a password held in the clear, a verifier naming weaker
// parameters, empty text or unreadable data never do.
UserLockPasswordCheck verifyUserLockPassword(const QString &entry, const QString &data);
// Sets (or, with an empty password, clears) the lock password in `data` text;
// the password itself is never stored. Returns the new `data` text.
QString setUserLockPassword(const QString &data, const QString &password);
// Replaces a lock password held in the clear (a record from an older instance)
// by its verifier; any other text comes back unchanged.
QString protectUserLockPassword(const QString &data);
// `data` text with the user lock (its "installer" section) as `lockData`
// holds it; its other keys stay as `data` has them.
QString withUserLockOf(const QString &data, const QString &lockData);

} // namespace kelzo
