/*
 * Binds the pool card to the wizard controller: edits and resets go to its setup step, and its
 * changed signal brings the resulting job back into the card.
 */
#include "ui/tools/provisioning/bench/ip_pool_config_from_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "ui/tools/provisioning/bench/ip_pool_config_card.h"

#include <QVBoxLayout>

namespace kelzo::provisioning {

// Any one of the four activities is enough to lock the ranges.
bool IpPoolConfigFromController::rangesEditable(const AvBulkProvisionWizard &c)
{
    return !(c.isRunning() || c.bench().isBenchProvisioning() || c.bench().benchAutoActive() || c.sweep().isPoolSweepRunning());
}

IpPoolConfigFromController::IpPoolConfigFromController(AvBulkProvisionWizard &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ipPoolConfigFromController"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_card = new IpPoolConfigCard(
        controller.job(), [this](const IpPoolConfig &config) { m_controller.setup().setIpPools(config); },
        [this] { m_controller.setup().resetIpPoolsToDefaults(); }, true, rangesEditable(controller), this);
    column->addWidget(m_card);
    // After disposal the job is not read again and the card keeps what it last showed. The
    // controller is held by reference, so it must outlive the uses made of it here.
    connect(&m_controller, &AvBulkProvisionWizard::changed, this, [this] {
        if (!m_controller.isDisposed())
            m_card->update(m_controller.job(), rangesEditable(m_controller));
    });
}

} // namespace kelzo::provisioning
