/*
 * Checks form fields, where an empty string means the value is accepted, and derives the form's
 * lock view by passing the record through the lock map functions.
 */
#include "core/add_edit/device_form_rules.h"

#include "core/add_edit/lock_map.h"
#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"

namespace kelzo {

QString displayNameError(const DeviceData &store, const QString &name, qint64 ownId)
{
    if (name.isEmpty())
        return kRequired;
    // The record being edited is skipped by id, so keeping its name is no clash. The comparison is
    // case-sensitive: "TV" and "tv" can both exist.
    for (const DeviceItem &other : store.allDevices)
        if (other.id.get() != ownId && other.tag.isSet() && other.tag.get() == name)
            return kNameTaken;
    return QString();
}

QString ipAddressError(const QString &address)
{
    return address.isEmpty() || !isDeviceIpv4(address) ? kInvalidIp : QString();
}

FormLock prepareFormLock(AppContext &context, const DeviceItem &record, LockMapCompletion completion)
{
    return formLockOf(prepareLockMap(context, record, completion));
}

bool recordLockOn(const DeviceItem &record)
{
    return lockMapLockOn(recordLockMap(record));
}

} // namespace kelzo
