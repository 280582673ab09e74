#include "core/tools/provisioning/bench/bench_subnet_map_model.h"

#include <algorithm>

namespace kelzo::provisioning {

namespace {

int successCount(const QList<BenchMapCell> &cells)
{
    return int(std::count_if(cells.cbegin(), cells.cend(), [](const BenchMapCell &c) {
        return c.stage == BenchStage::provisioned || c.stage == BenchStage::verified;
    }));
}

} // namespace

QList<BenchMapCell> BenchSubnetMapModel::allCells() const
{
    return factoryEncoderCells + factoryDecoderCells + encoderPoolCells + decoderPoolCells;
}

int BenchSubnetMapModel::encoderSuccessCount() const
{
    return successCount(encoderPoolCells);
}

int BenchSubnetMapModel::decoderSuccessCount() const
{
    return successCount(decoderPoolCells);
}

} // namespace kelzo::provisioning
