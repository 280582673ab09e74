#pragma once

// Opens a wizard panel from a place on the screen: in the Run step's sidebar
// when the page's host offers one, in the page's end drawer on a middle-width
// window, else as a bottom sheet over the window (also for places outside the
// host, such as the page's own menu).
#include "ui/tools/provisioning/av_wizard_panel_controller.h"

#include <QCoro/QCoroTask>

namespace kelzo::provisioning {

class AvWizardPanels
{
public:
    // Completes when the panel is placed, or, for a bottom sheet, once the sheet has closed.
    static QCoro::Task<void> open(AvWizardPanelBuilder builder, QWidget *context, AvWizardPanelKind kind,
                                  QString title);
    // The bottom sheet open over the place's window, else nullptr.
    static QWidget *openSheet(const QWidget *place);
};

} // namespace kelzo::provisioning
