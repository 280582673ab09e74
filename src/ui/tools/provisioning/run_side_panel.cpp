#include "ui/tools/provisioning/run_side_panel.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_panel_host.h"
#include "ui/tools/provisioning/av_wizard_panel_scroll_body.h"
#include "ui/tools/provisioning/port_isolation_controls_card.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/tools/provisioning/run_step.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

QString RunSidePanel::kindTitle(AvWizardPanelKind kind)
{
    switch (kind) {
    case AvWizardPanelKind::isolation:
        return QStringLiteral("Isolation");
    case AvWizardPanelKind::subnet:
        return QStringLiteral("Subnet");
    case AvWizardPanelKind::ipPools:
        return QStringLiteral("Pools");
    case AvWizardPanelKind::registry:
        return QStringLiteral("Failed");
    case AvWizardPanelKind::pipeline:
    case AvWizardPanelKind::technicalLog:
        break;
    }
    return QString();
}

QString RunSidePanel::kindIcon(AvWizardPanelKind kind)
{
    switch (kind) {
    case AvWizardPanelKind::isolation:
        return QStringLiteral("link_off");
    case AvWizardPanelKind::subnet:
        return QStringLiteral("radar");
    case AvWizardPanelKind::ipPools:
        return QStringLiteral("lan");
    case AvWizardPanelKind::registry:
        return QStringLiteral("error");
    case AvWizardPanelKind::pipeline:
    case AvWizardPanelKind::technicalLog:
        break;
    }
    return QString();
}

RunSidePanel::RunSidePanel(RunStep &step, QWidget *parent) : QFrame(parent), m_step(step)
{
    setObjectName(QStringLiteral("runSidePanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void RunSidePanel::refresh()
{
    const QList<AvWizardPanelKind> offered = m_step.offeredKinds();
    AvWizardPanelHost *host = AvWizardPanelHost::maybeOf(this);
    const std::optional<AvWizardPanelKind> asked = host ? host->controller().requestedSidebarKind() : std::nullopt;
    std::optional<AvWizardPanelKind> shown;
    if (!offered.isEmpty())
        shown = asked && offered.contains(*asked) ? *asked : offered.first();
    // The bodies follow the controller themselves; they are made again only for another kind.
    if (m_drawn && offered == m_offered && shown == m_shown)
        return;
    m_drawn = true;
    m_offered = offered;
    m_shown = shown;
    clearLayoutItems(m_column);
    m_body = nullptr;
    if (!m_shown)
        return;
    const ColorScheme theme = colorScheme();

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("runSideHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(8);
    auto *glyph = new QLabel(header);
    glyph->setPixmap(materialIconPixmap(kindIcon(*m_shown), 20, theme.primary, devicePixelRatioF()));
    row->addWidget(glyph);
    QLabel *title = runLabel(kindTitle(*m_shown), TextRole::titleMedium, header, false);
    title->setObjectName(QStringLiteral("runSideTitle"));
    row->addWidget(title, 1);
    if (offered.size() >= 2) {
        QPointer<AvWizardPanelHost> where(host);
        for (AvWizardPanelKind kind : offered) {
            auto *button = new QToolButton(header);
            button->setObjectName(QStringLiteral("runSideKind_") + kindTitle(kind));
            button->setIcon(materialIcon(kindIcon(kind), kind == *m_shown ? theme.primary : theme.onSurface, 20));
            button->setToolTip(kindTitle(kind));
            button->setAccessibleName(kindTitle(kind));
            button->setCheckable(true);
            button->setChecked(kind == *m_shown);
            connect(button, &QToolButton::clicked, this, [where, kind] {
                if (where)
                    where->showInSidebar(kind);
            });
            row->addWidget(button);
        }
    }
    m_column->addWidget(header);
    auto *rule = new QFrame(this);
    setDivider(rule);
    m_column->addWidget(rule);
    if (*m_shown == AvWizardPanelKind::isolation) {
        m_body = new AvWizardPanelScrollBody(new PortIsolationControlsCard(m_step.controller(), true), {16, 12, 16, 16}, this);
    } else if (m_step.hooks().panelBody) {
        if (const AvWizardPanelBuilder build = m_step.hooks().panelBody(*m_shown))
            m_body = build(this);
    }
    if (m_body)
        m_column->addWidget(m_body, 1);
    else
        m_column->addStretch(1);
}

} // namespace kelzo::provisioning
