#include "ui/tools/provisioning/bench/sweep_finding_tile.h"

#include "core/tools/provisioning/bench/sweep_ui_labels.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "ui/tools/provisioning/bench/bench_palette.h"
#include "ui/tools/provisioning/bench/bench_text.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/av_ip_link_button.h"
#include "ui/widgets/detach_shown.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

QString findingIcon(SweepHostDisposition disposition)
{
    switch (disposition) {
    case SweepHostDisposition::unregisteredIp687:
        return QStringLiteral("sensors");
    case SweepHostDisposition::registryMacElsewhere:
        return QStringLiteral("swap_horiz");
    case SweepHostDisposition::registryMacMismatch:
        return QStringLiteral("warning");
    case SweepHostDisposition::foreignHost:
        return QStringLiteral("help_outline");
    default:
        return QStringLiteral("device_unknown");
    }
}

} // namespace

QString SweepFindingTile::subtitleFor(const AvBulkProvisionWizard &controller, const IpPoolSweepEntry &entry)
{
    if (entry.identity)
        return SweepUiLabels::identityLine(*entry.identity, entry.ip);
    switch (entry.disposition) {
    case SweepHostDisposition::unreadable:
        return QStringLiteral("Online — could not read details");
    case SweepHostDisposition::foreignHost:
        return QStringLiteral("Online — not a recognized AV unit");
    case SweepHostDisposition::registryMacMismatch:
        return QStringLiteral("Registry MAC does not match live device");
    case SweepHostDisposition::registryMacElsewhere:
        if (entry.linkedRegistryId)
            for (const DeviceRegistryEntry &e : controller.job().registry)
                if (e.id == *entry.linkedRegistryId && e.assignedIp)
                    return QStringLiteral("Registry lists ") + *e.assignedIp + QStringLiteral(" for this MAC");
        break;
    default:
        break;
    }
    return QString();
}

SweepFindingTile::SweepFindingTile(AvBulkProvisionWizard &controller, const IpPoolSweepEntry &entry, bool narrow,
                                   QWidget *parent)
    : BenchTintedBox(parent, 10)
{
    setObjectName(QStringLiteral("sweepFindingTile"));
    setProperty("ip", entry.ip);
    setFocusPolicy(Qt::StrongFocus);
    const BenchPalette p = BenchPalette::current();
    setTint(BenchPalette::withOpacity(p.secondaryContainer, 0.45), Qt::transparent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(BenchText::icon(findingIcon(entry.disposition), p.scheme.primary, 20, this));
    auto *address = new AvIpLink(entry.ip, TextSizes::titleMedium, false, 12, this);
    address->setObjectName(QStringLiteral("findingIp"));
    header->addWidget(address);
    auto *openButton = new AvIpLinkButton(entry.ip, this);
    openButton->setObjectName(QStringLiteral("findingOpen"));
    header->addWidget(openButton);
    QLabel *disposition = BenchText::line(SweepUiLabels::dispositionShortLabel(entry.disposition), TextRole::small, this,
                                          QStringLiteral("findingDisposition"));
    disposition->setWordWrap(false);
    if (narrow) {
        header->addStretch(1);
        column->addLayout(header);
        column->addWidget(disposition);
    } else {
        header->addStretch(1);
        header->addWidget(disposition, 0, Qt::AlignRight);
        column->addLayout(header);
    }
    if (const QString subtitle = subtitleFor(controller, entry); !subtitle.isEmpty())
        column->addWidget(BenchText::line(subtitle, TextRole::secondary, this, QStringLiteral("findingSubtitle")));

    const bool blocked = controller.isRegistryMutationBlocked();
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    const auto action = [&](const QString &text, const QString &name, bool tonal, std::function<QCoro::Task<void>()> run) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setEnabled(!blocked);
        setAccent(button, tonal);
        connect(button, &QPushButton::clicked, this, [this, run] { detachShown(this, run(), QStringLiteral("A sweep finding")); });
        actions->addWidget(button);
        if (!m_first)
            m_first = button;
    };
    AvBulkProvisionWizard *c = &controller;
    const QString ip = entry.ip;
    if (entry.disposition == SweepHostDisposition::unregisteredIp687 && entry.identity)
        action(QStringLiteral("Adopt ") + AvUiLabels::deviceRoleOr(entry.identity->role, QString()),
               QStringLiteral("adoptButton"), true, [c, ip] { return c->sweep().adoptSweepHost(ip); });
    else if (entry.disposition == SweepHostDisposition::registryMacElsewhere && entry.linkedRegistryId) {
        const QString id = *entry.linkedRegistryId;
        action(QStringLiteral("Update registry IP"), QStringLiteral("reconcileButton"), true,
               [c, ip, id] { return c->sweep().reconcileSweepRegistryIp(ip, id); });
    } else if (entry.disposition == SweepHostDisposition::registryMacMismatch && entry.linkedRegistryId) {
        const QString id = *entry.linkedRegistryId;
        action(QStringLiteral("Remove registry row"), QStringLiteral("removeRowButton"), false,
               [c, id] { return c->commit().removeRegistryEntry(id); });
    }
    action(QStringLiteral("Acknowledge"), QStringLiteral("acknowledgeButton"), false,
           [c, ip] { return c->sweep().acknowledgeSweepHost(ip); });
    actions->addStretch(1);
    column->addLayout(actions);
}

void SweepFindingTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_first && m_first->isEnabled()) {
        m_first->click();
        return;
    }
    BenchTintedBox::keyPressEvent(event);
}

} // namespace kelzo::provisioning
