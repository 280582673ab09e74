/*
 * Supplies defaults that add no work: the three tasks finish without awaiting anything, and no
 * remote id is claimed.
 */
#include "core/data/device_store_hooks.h"

namespace kelzo {

QCoro::Task<void> DeviceStoreHooks::beforeDeviceDeleted(DeviceItem)
{
    co_return;
}

QSet<qint64> DeviceStoreHooks::claimedRemoteIds(const QList<DeviceItem> &)
{
    return {};
}

QCoro::Task<void> DeviceStoreHooks::beforeLayoutDataReset(qint64, QString)
{
    co_return;
}

QCoro::Task<void> DeviceStoreHooks::releasePooledRemoteController(qint64)
{
    co_return;
}

} // namespace kelzo
