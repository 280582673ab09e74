#pragma once

// A stored sweep result as the sweep card shows it: the summary and factory
// lines, the units of a channel scan, the findings, the registry warning and
// the alive hosts by zone. Made anew for each new or rebuilt result, so its
// sections start open or closed as they first do.
#include "core/tools/provisioning/bench/ip_pool_sweep_result.h"

#include <QWidget>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class AvWizardExpandableSection;
class Ip687SweepFindingsPanel;

class IpPoolSweepResultView : public QWidget
{
    Q_OBJECT
public:
    IpPoolSweepResultView(AvBulkProvisionWizard &controller, const IpPoolSweepResult &result, bool narrow,
                          QWidget *parent = nullptr);

    Ip687SweepFindingsPanel *findings() const { return m_findings; }
    AvWizardExpandableSection *unitsSection() const { return m_units; }
    AvWizardExpandableSection *aliveSection() const { return m_alive; }

    // "(Encoder · Provisioned) · 3 ms · in job" for one alive host.
    static QString aliveHostDetails(const IpPoolSweepEntry &entry);

private:
    Ip687SweepFindingsPanel *m_findings = nullptr;
    AvWizardExpandableSection *m_units = nullptr;
    AvWizardExpandableSection *m_alive = nullptr;
};

} // namespace kelzo::provisioning
