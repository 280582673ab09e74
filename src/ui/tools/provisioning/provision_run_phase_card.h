#pragma once

// The Run step's card of a port-plan run: encoders and decoders done against
// the plan, the phase being worked on, and what the run is doing now.
#include "core/tools/provisioning/provision_job.h"

#include <QFrame>
#include <optional>

class QLabel;

namespace kelzo::provisioning {

class ProvisionRunPhaseCard : public QFrame
{
    Q_OBJECT
public:
    struct Inputs {
        int completedCount = 0;
        std::optional<int> activePort;
        std::optional<DeviceRole> role;
    };
    ProvisionRunPhaseCard(const ProvisionJob &job, Inputs in, QWidget *parent = nullptr);

    static QString headline(const ProvisionJob &job);
    // The line under the phases; empty when there is none.
    static QString footer(const ProvisionJob &job, const Inputs &in);
    QLabel *footerLabel() const { return m_footer; }

private:
    QLabel *m_footer = nullptr;
};

} // namespace kelzo::provisioning
