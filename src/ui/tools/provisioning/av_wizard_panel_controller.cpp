/*
 * Holds the panel state and announces changes by signal; it creates no widgets itself.
 */
#include "ui/tools/provisioning/av_wizard_panel_controller.h"

#include <QTimer>

namespace kelzo::provisioning {

void AvWizardPanelController::openDrawer(AvWizardPanelBuilder builder, AvWizardPanelKind, const QString &title)
{
    m_drawerTitle = title;
    m_drawerBuilder = std::move(builder);
    // Emitted after both fields are set, so that listeners read the new drawer.
    Q_EMIT changed();
    QTimer::singleShot(0, this, [this] {
        // clearDrawer() may have run before this turn; then there is nothing to open.
        if (m_drawerBuilder)
            Q_EMIT drawerOpenRequested();
    });
}

void AvWizardPanelController::clearDrawer()
{
    m_drawerTitle.reset();
    m_drawerBuilder = nullptr;
    Q_EMIT changed();
}

void AvWizardPanelController::setSidebarAvailable(bool available)
{
    if (m_sidebarAvailable == available)
        return;
    m_sidebarAvailable = available;
    Q_EMIT changed();
}

void AvWizardPanelController::showInSidebar(AvWizardPanelKind kind)
{
    m_sidebarKind = kind;
    Q_EMIT changed();
}

} // namespace kelzo::provisioning
