#pragma once

// Applies a portable layout that arrives from outside (a peer's push to the
// sync receive server, or the agent) to one layout device: its images are
// stored, its layout read strictly or else leniently, stamped and saved
// through the layout storage as an outside write.
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/layout/images/media_catalog.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTask>

namespace kelzo {
class ServiceProvider;
class DeviceData;
}

namespace kelzo::layout {

// No such device, not a layout device, a save that failed.
class LayoutStateError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

struct PortableLayoutTarget {
    DeviceItem device;
    QString matchedBy;
};

// By "peer_device_id" / "device_id" / "deviceId", and by the identity in
// "device"; both must agree when both find a record.
PortableLayoutTarget resolvePortableLayoutTargetDetailed(const DeviceData &devices, const Json &body);

// The route's handler: finds the target and applies the layout under the
// target's device lock. The reply ends with "matchedBy".
QCoro::Task<Json> handlePortableLayoutHttpBody(ServiceProvider &context, Json body,
                                               MediaProvenance provenance = MediaProvenance::portableImport);
QCoro::Task<Json> applyPortableLayoutToDeviceItem(ServiceProvider &context, DeviceItem device, Json layout,
                                                  MediaProvenance provenance);
QCoro::Task<Json> applyPortableLayoutToDevice(ServiceProvider &context, QString deviceId, Json layout);

} // namespace kelzo::layout
