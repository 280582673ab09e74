// The wizard page's overflow menu: job actions and the secondary panels,
// built afresh each time it opens. Panels opened from here lie outside the
// page's panel host, so they always open as the bottom sheet.
#include "ui/tools/provisioning/av_bulk_provision_wizard_page.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_panel_scroll_body.h"
#include "ui/tools/provisioning/av_wizard_panels.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace kelzo::provisioning {

QList<QAction *> AvBulkProvisionWizardPage::menuItems()
{
    fillMenu();
    return m_menu->actions();
}

void AvBulkProvisionWizardPage::fillMenu()
{
    m_menu->clear();
    AvBulkProvisionWizard &c = *m_controller;
    if (!c.isInitialized())
        return;
    const ProvisionJob &job = c.job();
    const int step = c.step();
    const QColor ink = colorScheme().onSurface;
    const auto item = [this, &ink](const QString &value, const QString &icon, const QString &title,
                                   const QString &subtitle, std::function<void()> run) {
        auto *action = m_menu->addAction(materialIcon(icon, ink, 20),
                                         subtitle.isEmpty() ? title : title + QLatin1Char('\t') + subtitle);
        action->setData(value);
        action->setObjectName(value);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    const auto panel = [this](AvWizardPanelKind kind) {
        return [this, kind] { detachShown(this, openPanel(kind), QStringLiteral("Opening a panel")); };
    };
    if (!c.blocksWizardExit())
        item(QStringLiteral("new_job"), QStringLiteral("restart_alt"), QStringLiteral("Start new job"),
             QStringLiteral("Clear wizard and saved job"),
             [this] { detachShown(this, startNewJobAsked(), QStringLiteral("Starting a new job")); });
    if (job.portIsolationMode == PortIsolationMode::switchAutomated && job.switchSetupComplete() && step >= 2)
        item(QStringLiteral("isolation"), QStringLiteral("lan"), QStringLiteral("Port isolation"), QString(),
             panel(AvWizardPanelKind::isolation));
    if (step >= 2)
        item(QStringLiteral("pipeline"), QStringLiteral("route"), QStringLiteral("Device status"),
             m_pipelineSummary ? m_pipelineSummary() : QString(), panel(AvWizardPanelKind::pipeline));
    if (step == 3 || step == 4) {
        item(QStringLiteral("pools"), QStringLiteral("pool"), QStringLiteral("IP pools"), QString(),
             panel(AvWizardPanelKind::ipPools));
        item(QStringLiteral("subnet"), QStringLiteral("radar"), panelTitle(AvWizardPanelKind::subnet), QString(),
             panel(AvWizardPanelKind::subnet));
    }
    if (step == 3 && m_run.usesIp694MacBench && m_run.usesIp694MacBench()) {
        const int queued = m_run.ip694ManualChannelQueueLength ? m_run.ip694ManualChannelQueueLength() : 0;
        item(QStringLiteral("queue_channel"), QStringLiteral("playlist_add"), QStringLiteral("Queue channel id"),
             queued > 0 ? QStringLiteral("%1 queued").arg(queued) : QStringLiteral("Optional when zuZe scan misses a unit"),
             [this] {
                 if (m_run.showIp694QueueChannelDialog)
                     m_run.showIp694QueueChannelDialog(this);
             });
    }
    if (!job.logLines.isEmpty())
        item(QStringLiteral("log"), QStringLiteral("receipt_long"), QStringLiteral("Technical log"),
             QStringLiteral("%1 lines").arg(job.logLines.size()), panel(AvWizardPanelKind::technicalLog));
}

QString AvBulkProvisionWizardPage::panelTitle(AvWizardPanelKind kind) const
{
    switch (kind) {
    case AvWizardPanelKind::isolation:
        return QStringLiteral("Port isolation");
    case AvWizardPanelKind::technicalLog:
        return QStringLiteral("Technical log");
    case AvWizardPanelKind::ipPools:
        return QStringLiteral("IP pools");
    case AvWizardPanelKind::subnet:
        return m_run.usesBenchSubnet && m_run.usesBenchSubnet() ? QStringLiteral("Bench subnet")
                                                                : QStringLiteral("Subnet sweep");
    case AvWizardPanelKind::pipeline:
        return QStringLiteral("Device status");
    case AvWizardPanelKind::registry:
        return QStringLiteral("Failed devices");
    }
    return QString();
}

AvWizardPanelBuilder AvBulkProvisionWizardPage::panelBody(AvWizardPanelKind kind)
{
    if (auto it = m_panelBodies.constFind(int(kind)); it != m_panelBodies.constEnd())
        return it.value();
    return [](QWidget *parent) -> QWidget * { return new AvWizardPanelScrollBody(new QWidget, {16, 12, 16, 16}, parent); };
}

QCoro::Task<void> AvBulkProvisionWizardPage::openPanel(AvWizardPanelKind kind)
{
    if (kind == AvWizardPanelKind::pipeline) {
        if (m_expandStatusDrawer)
            m_expandStatusDrawer();
        co_return;
    }
    AvWizardPanelBuilder body = panelBody(kind);
    const QString title = panelTitle(kind);
    // From the page itself, outside its panel host.
    co_await AvWizardPanels::open(std::move(body), this, kind, title);
}

} // namespace kelzo::provisioning
