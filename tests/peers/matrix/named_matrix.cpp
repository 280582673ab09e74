/*
 * Puts a fake matrix record for the given address into the device store and returns a device
 * holding that record, or null when the insert does not succeed.
 */
#include "peers/matrix/named_matrix.h"
#include "support/wait_task.h"

#include "core/app/app_context.h"
#include "core/data/device_data.h"

#include <QCoro/QCoroTask>

namespace kelzo::test::matrix {

NamedMatrix::NamedMatrix(AppContext &context) : fakematrix::Device(context)
{
}

std::shared_ptr<NamedMatrix> NamedMatrix::stored(AppContext &context, const QString &ip)
{
    auto device = std::make_shared<NamedMatrix>(context);
    DeviceItem item = fakematrix::record(0, -1, ip);
    if (!kelzo::test::waitTask(context.devices().insertDevice(item)))
        return nullptr;
    device->item = item;
    return device;
}

} // namespace kelzo::test::matrix
