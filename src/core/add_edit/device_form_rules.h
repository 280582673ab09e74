#pragma once

// What the add and edit forms check and read before they enable a field:
// the display name and address rules, and the form's view of the user lock
// (read from the record's lock data by the lock map functions).
#include "core/add_edit/form_lock.h"
#include "core/data/device_item.h"

#include <QString>

namespace kelzo {

class DeviceData;
class AppContext;

inline const QString kRequired = QStringLiteral("Required");
inline const QString kNameTaken = QStringLiteral("This name already exists.");
inline const QString kInvalidIp = QStringLiteral("Invalid IP address.");

// "Required" for an empty name, "This name already exists." when another
// stored record (another id) has exactly this name; else empty.
QString displayNameError(const DeviceData &store, const QString &name, qint64 ownId);
QString ipAddressError(const QString &address);

// How the form completes the record's lock data: with the default map and the
// kind's lockable functions, or as stored.
enum class LockMapCompletion { withDefaults, asStored };

// The form's view of the record's lock.
FormLock prepareFormLock(AppContext &context, const DeviceItem &record, LockMapCompletion completion);
// Whether the stored record's lock is on (Delete and Reset are refused then).
bool recordLockOn(const DeviceItem &record);

} // namespace kelzo
