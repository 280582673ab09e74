#include "ui/tools/provisioning/bench/ip687_sweep_findings_panel.h"

#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/sweep_finding_tile.h"

#include <QVBoxLayout>

namespace kelzo::provisioning {

Ip687SweepFindingsPanel::Ip687SweepFindingsPanel(AvBulkProvisionWizard &controller, const IpPoolSweepResult &result,
                                                 bool narrow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sweepFindingsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QList<IpPoolSweepEntry> actionable = result.actionableEntries();
    if (actionable.isEmpty()) {
        hide();
        return;
    }
    column->addWidget(BenchText::line(QStringLiteral("Hosts needing action (%1)").arg(actionable.size()),
                                      TextRole::section, this, QStringLiteral("findingsTitle")));
    for (const IpPoolSweepEntry &entry : actionable) {
        auto *tile = new SweepFindingTile(controller, entry, narrow, this);
        column->addWidget(tile);
        m_tiles << tile;
    }
}

} // namespace kelzo::provisioning
