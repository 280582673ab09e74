#pragma once

// What other parts of the program add to the device store's own work. The
// defaults are the store's behaviour when nothing else is installed; a later
// subsystem (the remote hub) installs its own through
// AppContext::setStoreHooks.
#include "core/data/device_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

namespace kelzo {

class DeviceStoreHooks
{
public:
    virtual ~DeviceStoreHooks() = default;

    // Awaited before a record is deleted. Default: nothing.
    virtual QCoro::Task<void> beforeDeviceDeleted(DeviceItem device);
    // Remote ids that hubs claim as members. Default: none (no hub is installed).
    virtual QSet<qint64> claimedRemoteIds(const QList<DeviceItem> &devices);
    // Awaited before a record's layout data is reset. Default: nothing.
    virtual QCoro::Task<void> beforeLayoutDataReset(qint64 id, QString layoutData);
    // Awaited before the login of a remote record changes, so a pooled
    // controller lets go of the old one. Default: nothing.
    virtual QCoro::Task<void> releasePooledRemoteController(qint64 recordId);
};

} // namespace kelzo
