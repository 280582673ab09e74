/*
 * Lays out one finished sweep result as text lines, findings and lists. All of it is built in the
 * constructor from the result and the controller's job, and there is no method here to refresh it,
 * so a new result needs a new view. A channel-first sweep can list its discovered units, while
 * other sweeps can list the alive hosts by zone; the two lists never appear together. The helpers
 * above the constructor turn statuses, zones and units into the words used in those lists.
 */
#include "ui/tools/provisioning/bench/ip_pool_sweep_result_view.h"

#include "core/tools/provisioning/bench/sweep_ui_labels.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/bench/ip687_sweep_findings_panel.h"
#include "ui/tools/provisioning/results/av_ip_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

// There is no default label, so a compiler can warn when a new status is not handled. The skipped
// case leaves the switch and shares the final return, which also gives every path a value.
QString sweepStatusWord(ProvisioningStatus status)
{
    switch (status) {
    case ProvisioningStatus::pending:
        return QStringLiteral("Pending");
    case ProvisioningStatus::provisioning:
        return QStringLiteral("In progress");
    case ProvisioningStatus::provisioned:
        return QStringLiteral("Provisioned");
    case ProvisioningStatus::verified:
        return QStringLiteral("Verified");
    case ProvisioningStatus::failed:
        return QStringLiteral("Failed");
    case ProvisioningStatus::reset:
        return QStringLiteral("Reset");
    case ProvisioningStatus::skipped:
        break;
    }
    return QStringLiteral("Skipped");
}

// Built like sweepStatusWord(): the last zone shares the return after the switch.
QString sweepZoneTitle(IpPoolSweepZone zone)
{
    switch (zone) {
    case IpPoolSweepZone::factoryEncoder:
        return QStringLiteral("Factory encoder");
    case IpPoolSweepZone::factoryDecoder:
        return QStringLiteral("Factory decoder");
    case IpPoolSweepZone::encoderPool:
        return QStringLiteral("Encoder pool");
    case IpPoolSweepZone::decoderPool:
        break;
    }
    return QStringLiteral("Decoder pool");
}

// The encoder test comes first, so a unit that passed both tests would read "TX".
QString channelKind(const ip694::Ip694ScanCandidate &unit)
{
    if (unit.isEncoderChannel())
        return QStringLiteral("TX");
    if (unit.isDecoderChannel())
        return QStringLiteral("RX");
    return QStringLiteral("unit");
}

} // namespace

// The text in brackets comes from the first source that applies: the registry row, then the
// identity read from the device, then the disposition if action is needed. A registry role with
// status verified and a latency of 4 gives "(role · Verified) · 4 ms · disposition", with the
// labels filled in.
QString IpPoolSweepResultView::aliveHostDetails(const IpPoolSweepEntry &entry)
{
    QString description;
    if (entry.registryRole) {
        description = AvUiLabels::deviceRoleOr(entry.registryRole, QString());
        if (entry.registryStatus)
            description += QStringLiteral(" · ") + sweepStatusWord(*entry.registryStatus);
    } else if (entry.identity) {
        description = AvUiLabels::deviceRoleOr(entry.identity->role, QString()) + QStringLiteral(" · ") +
                      entry.identity->reading.mac;
    } else if (entry.needsAction()) {
        // The same label is added to the details below, so an unidentified host that needs action
        // shows it twice, inside and after the brackets.
        description = SweepUiLabels::dispositionShortLabel(entry.disposition);
    }
    QStringList details;
    if (entry.latencyMs)
        details << QString::number(*entry.latencyMs) + QStringLiteral(" ms");
    details << SweepUiLabels::dispositionShortLabel(entry.disposition);
    // With no description the brackets are dropped and the text begins with the dot, as in "· 4 ms
    // · disposition". The caller sets it right after the address link.
    QString out = description.isEmpty() ? QString() : QStringLiteral("(") + description + QStringLiteral(") ");
    return out + QStringLiteral("· ") + details.join(QStringLiteral(" · "));
}

// The two lists are made only when they have something to show, so users of the view must expect
// either section to be missing.
IpPoolSweepResultView::IpPoolSweepResultView(AvBulkProvisionWizard &controller, const IpPoolSweepResult &result,
                                             bool narrow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sweepResultView"));
    const ProvisionJob &job = controller.job();
    const BenchPalette p = BenchPalette::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // A preview's result was simulated: each line says so.
    const QString simulated = SweepUiLabels::simulatedMark(result.simulated);
    column->addWidget(BenchText::line(
        simulated + SweepUiLabels::sweepSummaryLine(result.aliveCount(), result.cancelled, result.conflictCount(),
                                                    result.channelFirst, result.ip694UnitCount(), result.sweptAt),
        TextRole::body, this, QStringLiteral("sweepSummary")));
    // Whether the factory addresses answered comes from the result, but the addresses themselves
    // come from the job as it is when the view is built.
    column->addWidget(BenchText::line(
        simulated + SweepUiLabels::factoryReachability(result.factoryDecoderAlive(),
                                                       job.factoryIpFor(DeviceRole::decoder),
                                                       result.factoryEncoderAlive(),
                                                       job.factoryIpFor(DeviceRole::encoder)),
        TextRole::strong, this, QStringLiteral("sweepFactoryLine")));

    if (result.channelFirst && result.ip694UnitCount() > 0) {
        m_units = new AvWizardExpandableSection(QStringLiteral("Discovered units (%1)").arg(result.ip694UnitCount()),
                                                QString(), this);
        m_units->setObjectName(QStringLiteral("discoveredUnits"));
        for (const ip694::Ip694ScanCandidate &unit : result.ip694Units) {
            auto *row = new QHBoxLayout;
            auto *id = BenchText::line(unit.channelId + QStringLiteral(" · ") + channelKind(unit), TextRole::small,
                                       m_units->body(), QStringLiteral("discoveredUnit"));
            BenchText::setMonospace(id);
            row->addWidget(id, 1);
            // A unit that reported no address gets the shared fallback address as its link.
            // Several rows can then show the same link, and the channel id is what tells them
            // apart.
            row->addWidget(new AvIpLink(unit.address.value_or(QStringLiteral("192.168.0.200")), TextSizes::bodySmall, false,
                                        12, m_units->body()));
            m_units->bodyLayout()->addLayout(row);
        }
        // The section starts open; when the card rebuilds the view for the same result, it then
        // puts back the user's choice.
        m_units->setExpanded(true);
        column->addWidget(m_units);
    }

    m_findings = new Ip687SweepFindingsPanel(controller, result, narrow, this);
    if (!result.actionableEntries().isEmpty())
        column->addWidget(m_findings);

    // This line only points to the problem; the rows themselves are not listed here.
    if (!result.registryConflictEntries().isEmpty()) {
        QLabel *warning = BenchText::line(
            QStringLiteral("Registry row(s) with failed status or MAC mismatch — see findings above or failed panel."),
            TextRole::error, this, QStringLiteral("registryConflictWarning"));
        column->addWidget(warning);
    }

    const QList<IpPoolSweepEntry> alive = result.aliveEntries();
    if (!result.channelFirst && !alive.isEmpty()) {
        m_alive = new AvWizardExpandableSection(QStringLiteral("Alive hosts list"), QString(), this);
        m_alive->setObjectName(QStringLiteral("aliveHosts"));
        // The list fixes the order of the groups, factory zones before pools, and a zone left out
        // of it would have its hosts dropped. Hosts keep their order within a zone: decoder pool,
        // encoder pool, decoder pool gives one line under "Encoder pool", then two under "Decoder
        // pool".
        for (IpPoolSweepZone zone : {IpPoolSweepZone::factoryEncoder, IpPoolSweepZone::factoryDecoder,
                                     IpPoolSweepZone::encoderPool, IpPoolSweepZone::decoderPool}) {
            QList<IpPoolSweepEntry> inZone;
            for (const IpPoolSweepEntry &entry : alive)
                if (entry.zone == zone)
                    inZone << entry;
            // Skipping here keeps a title from standing over an empty group.
            if (inZone.isEmpty())
                continue;
            m_alive->bodyLayout()->addWidget(
                BenchText::line(sweepZoneTitle(zone), TextRole::strong, m_alive->body(), QStringLiteral("aliveZone")));
            for (const IpPoolSweepEntry &entry : inZone) {
                auto *line = new QHBoxLayout;
                line->setSpacing(6);
                auto *ip = new AvIpLink(entry.ip, TextSizes::bodyMedium, false, 12, m_alive->body());
                ip->setBold(true);
                line->addWidget(ip);
                QLabel *details = BenchText::line(aliveHostDetails(entry), TextRole::small, m_alive->body(),
                                                  QStringLiteral("aliveHost"));
                setTextColor(details, p.scheme.onSurfaceVariant);
                // The stretch gives the details the spare width, so the address link stays at the
                // left next to them.
                line->addWidget(details, 1);
                m_alive->bodyLayout()->addLayout(line);
            }
        }
        column->addWidget(m_alive);
    }
}

} // namespace kelzo::provisioning
