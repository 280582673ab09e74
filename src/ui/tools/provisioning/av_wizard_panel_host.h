#pragma once

// The part of the wizard page inside which the page's panel controller is
// found: the step area. Panels opened from a place inside it use the sidebar
// or the end drawer; places outside it (the page's own menu) find no host.
#include "ui/tools/provisioning/av_wizard_panel_controller.h"

#include <QPointer>
#include <QWidget>

namespace kelzo::provisioning {

class AvWizardPanelHost : public QWidget
{
    Q_OBJECT
public:
    AvWizardPanelHost(AvWizardPanelController &controller, QWidget *parent = nullptr);

    // The nearest host above the place, else nullptr.
    static AvWizardPanelHost *maybeOf(const QWidget *place);

    AvWizardPanelController &controller() const { return *m_controller; }
    void openDrawer(AvWizardPanelBuilder builder, AvWizardPanelKind kind, const QString &title);
    void showInSidebar(AvWizardPanelKind kind);

private:
    QPointer<AvWizardPanelController> m_controller;
};

} // namespace kelzo::provisioning
