#pragma once

// The hosts of a sweep result that need the operator's decision, one tile
// each in the result's order; nothing at all when there are none.
#include "core/tools/provisioning/bench/ip_pool_sweep_result.h"

#include <QWidget>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class SweepFindingTile;

class Ip687SweepFindingsPanel : public QWidget
{
    Q_OBJECT
public:
    Ip687SweepFindingsPanel(AvBulkProvisionWizard &controller, const IpPoolSweepResult &result, bool narrow,
                            QWidget *parent = nullptr);

    QList<SweepFindingTile *> tiles() const { return m_tiles; }

private:
    QList<SweepFindingTile *> m_tiles;
};

} // namespace kelzo::provisioning
