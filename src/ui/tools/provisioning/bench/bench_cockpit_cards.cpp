/*
 * Keeps the two bench cards in step with the wizard by running refresh on each of its change
 * signals. The bench card is made once and only shown or hidden; the troubleshooting card is made
 * and dropped as needed, with m_shownError remembering which error it was built from.
 */
#include "ui/tools/provisioning/bench/bench_cockpit_cards.h"

#include "core/tools/provisioning/bench/bench_recovery_guide.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "ui/tools/provisioning/bench/bench_troubleshooting_card.h"
#include "ui/tools/provisioning/bench/ip687_bench_auto_card.h"

#include <QVBoxLayout>

namespace kelzo::provisioning {

BenchCockpitCards::BenchCockpitCards(AvBulkProvisionWizard &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("benchCockpitCards"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    m_bench = new Ip687BenchAutoCard(controller, this);
    m_column->addWidget(m_bench);
    connect(&m_controller, &AvBulkProvisionWizard::changed, this, &BenchCockpitCards::refresh);
    // No change signal may come for a while, so the first state is drawn here.
    refresh();
}

void BenchCockpitCards::refresh()
{
    if (m_controller.isDisposed())
        return;
    const ProvisionJob &job = m_controller.job();
    m_bench->setVisible(m_controller.bench().usesBenchAuto());
    const bool show =
        BenchRecoveryGuide::showTroubleshooting(job, m_controller.bench().benchAutoPhase() == BenchAutoPhase::error);
    const std::optional<QString> error = m_controller.bench().benchAutoError();
    if (show && m_troubleshooting && m_shownError == error)
        return;
    if (m_troubleshooting) {
        // deleteLater leaves the old card alive until the event loop runs; hiding it takes it out
        // of the column at once, so it never shows beside its replacement.
        m_troubleshooting->hide();
        m_troubleshooting->deleteLater();
        m_troubleshooting = nullptr;
    }
    // Reset before the early return, so no error stays remembered without a card.
    m_shownError.reset();
    if (!show)
        return;
    m_troubleshooting = new BenchTroubleshootingCard(job, error, this);
    m_column->addWidget(m_troubleshooting);
    m_shownError = error;
}

QWidget *makeBenchCockpitCard(AvBulkProvisionWizard &controller, QWidget *parent)
{
    return new BenchCockpitCards(controller, parent);
}

} // namespace kelzo::provisioning
