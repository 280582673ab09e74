#pragma once

// One host of a sweep that needs the operator's decision: its address, what
// it is, and the actions that fit (adopt, update the registry address,
// remove the registry row, acknowledge), all refused while registry edits
// are blocked.
#include "core/tools/provisioning/bench/ip_pool_sweep_entry.h"
#include "ui/tools/provisioning/bench/bench_tinted_box.h"

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class SweepFindingTile : public BenchTintedBox
{
    Q_OBJECT
public:
    SweepFindingTile(AvBulkProvisionWizard &controller, const IpPoolSweepEntry &entry, bool narrow,
                     QWidget *parent = nullptr);

    static QString subtitleFor(const AvBulkProvisionWizard &controller, const IpPoolSweepEntry &entry);
    // The first action the tile offers: what Enter runs.
    QPushButton *firstAction() const { return m_first; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *m_first = nullptr;
};

} // namespace kelzo::provisioning
