/*
 * Marks a part of the widget tree so that code inside it can find the panel controller through
 * maybeOf().
 */
#include "ui/tools/provisioning/av_wizard_panel_host.h"

namespace kelzo::provisioning {

AvWizardPanelHost::AvWizardPanelHost(AvWizardPanelController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("wizardPanelHost"));
}

AvWizardPanelHost *AvWizardPanelHost::maybeOf(const QWidget *place)
{
    // The search starts at the place itself. A host whose controller is gone is passed over and
    // the walk goes on upwards.
    for (const QWidget *w = place; w; w = w->parentWidget())
        if (auto *host = qobject_cast<AvWizardPanelHost *>(const_cast<QWidget *>(w)); host && host->m_controller)
            return host;
    return nullptr;
}

void AvWizardPanelHost::openDrawer(AvWizardPanelBuilder builder, AvWizardPanelKind kind, const QString &title)
{
    // Needs a living controller, which maybeOf() has checked.
    m_controller->openDrawer(std::move(builder), kind, title);
}

void AvWizardPanelHost::showInSidebar(AvWizardPanelKind kind)
{
    m_controller->showInSidebar(kind);
}

} // namespace kelzo::provisioning
