/*
 * Builds a card that shows how far a port-plan run has come, as a snapshot of the job and the
 * inputs at construction. The done counts come from the job's registry and the totals from a
 * PortProvisionScript made for the same job; each pair becomes one row through addPhaseRow(). The
 * footer text is worked out by a static method that needs no widget. The card does not keep the
 * job or the inputs, so new progress needs a new card.
 */
#include "ui/tools/provisioning/provision_run_phase_card.h"

#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_level_bar.h"
#include "ui/tools/provisioning/device_journey_tile.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

// Adds one line of label, level bar and, while the phase runs, a spinner. The spinner's object
// name is derived from the row's name, as in "encoderPhaseSpinner".
void addPhaseRow(QVBoxLayout *column, const QString &label, int done, int total, const QColor &color, bool running,
                 const QString &name, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel *text = runLabel(QStringLiteral("%1 (%2/%3)").arg(label).arg(done).arg(total), TextRole::body, parent, false);
    text->setObjectName(name);
    text->setMinimumWidth(130);
    row->addWidget(text);
    // A phase without steps gets an empty bar instead of a division by zero; 3 of 4 gives 0.75.
    // The cast keeps the division from being done in integers.
    const double value = total > 0 ? double(done) / total : 0.0;
    row->addWidget(new AvWizardLevelBar(value, color, 5, parent), 1);
    if (running) {
        auto *spinner = new BusySpinner(parent, color, 2);
        spinner->setObjectName(name + QStringLiteral("Spinner"));
        spinner->setFixedSize(14, 14);
        row->addWidget(spinner);
    } else {
        row->addSpacing(14);
    }
    column->addLayout(row);
}

} // namespace

QString ProvisionRunPhaseCard::headline(const ProvisionJob &job)
{
    return EndpointProductLineExt::requiresEncodersFirstProvisioning(job.endpointProductLine)
               ? QStringLiteral("One run · encoders first")
               : QStringLiteral("One run · port plan order");
}

// A known role wins over the completion text, so "All … processed" can appear only once the role
// is empty. The port is named only together with a role.
QString ProvisionRunPhaseCard::footer(const ProvisionJob &job, const Inputs &in)
{
    if (in.role) {
        const QString word = AvUiLabels::deviceRoleOr(in.role, QString());
        if (in.activePort)
            return QStringLiteral("Now: port %1 · %2").arg(*in.activePort).arg(word);
        return QStringLiteral("Now: ") + word;
    }
    // Counted from the run's ports: building the steps would allocate
    // addresses, and a full pool would make that fail.
    ProvisionJob copy = job;
    const int steps = int(PortProvisionScript(copy).portsForRun().size());
    // Without the check for at least one step, a plan with no ports would count as complete at
    // once, since 0 >= 0.
    if (steps >= 1 && in.completedCount >= steps)
        return QStringLiteral("All %1 endpoints processed in this run.").arg(steps);
    return QString();
}

ProvisionRunPhaseCard::ProvisionRunPhaseCard(const ProvisionJob &job, Inputs in, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("provisionRunPhaseCard"));
    setCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    QLabel *title = runLabel(headline(job), TextRole::strong, this);
    title->setObjectName(QStringLiteral("phaseHeadline"));
    column->addWidget(title);

    int encodersDone = 0;
    int decodersDone = 0;
    // Both provisioned and verified count as done, so a unit does not drop out of the count when
    // it moves on to verified. Every role other than encoder is added to the decoders.
    for (const DeviceRegistryEntry &e : job.registry) {
        if (e.status != ProvisioningStatus::provisioned && e.status != ProvisioningStatus::verified)
            continue;
        (e.role == DeviceRole::encoder ? encodersDone : decodersDone)++;
    }
    ProvisionJob copy = job;
    const PortProvisionScript script(copy);
    // At most one row spins, and none without an active port. An empty role compares unequal to
    // encoder, so an active port without a role lights the decoder row.
    const bool encoderRunning = in.activePort && in.role == DeviceRole::encoder;
    const bool decoderRunning = in.activePort && in.role != DeviceRole::encoder;
    addPhaseRow(column, QStringLiteral("Encoders"), encodersDone, script.encoderStepCount(),
                DeviceJourneyTile::roleColor(DeviceRole::encoder), encoderRunning, QStringLiteral("encoderPhase"), this);
    addPhaseRow(column, QStringLiteral("Decoders"), decodersDone, script.decoderStepCount(),
                DeviceJourneyTile::roleColor(DeviceRole::decoder), decoderRunning, QStringLiteral("decoderPhase"), this);

    const QString line = footer(job, in);
    // With no line to show, no label is made and m_footer stays null, so callers of footerLabel()
    // must check for null.
    if (!line.isEmpty()) {
        m_footer = runLabel(line, in.role ? TextRole::strong : TextRole::secondary, this);
        m_footer->setObjectName(QStringLiteral("phaseFooter"));
        if (in.role)
            setTextColor(m_footer, colorScheme().primary);
        column->addWidget(m_footer);
    }
}

} // namespace kelzo::provisioning
