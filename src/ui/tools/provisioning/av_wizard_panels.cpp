/*
 * Picks a panel's place from the context's host and the window's width, trying the sidebar, then
 * the drawer, then a sheet. The first two return as soon as the host has been told; the sheet path
 * suspends on a latch held in the coroutine's own frame until the sheet is gone.
 */
#include "ui/tools/provisioning/av_wizard_panels.h"

#include "core/common/signal_latch.h"
#include "ui/tools/provisioning/av_wizard_layout.h"
#include "ui/tools/provisioning/av_wizard_panel_host.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"

#include <QPointer>

namespace kelzo::provisioning {

QCoro::Task<void> AvWizardPanels::open(AvWizardPanelBuilder builder, QWidget *context, AvWizardPanelKind kind,
                                       QString title)
{
    if (!context)
        co_return;
    if (AvWizardPanelHost *host = AvWizardPanelHost::maybeOf(context)) {
        if (host->controller().sidebarAvailable()) {
            // The sidebar is told only the kind; the builder and title are not used on this path.
            host->showInSidebar(kind);
            co_return;
        }
        if (AvWizardLayout::useTabletDrawer(AvWizardLayout::windowSize(context).width())) {
            host->openDrawer(std::move(builder), kind, title);
            co_return;
        }
    }
    auto *sheet = new AvWizardPanelOverlay(AvWizardPanelOverlay::Form::sheet, context->window(), title, builder);
    SignalLatch closed;
    QObject::connect(sheet, &AvWizardPanelOverlay::closed, &closed, [&closed] { closed.release(); });
    // Covers a sheet destroyed, for instance with its window, before closed is emitted; the
    // awaiting caller would otherwise never resume.
    QObject::connect(sheet, &QObject::destroyed, &closed, [&closed] { closed.release(); });
    co_await qCoro(&closed, &SignalLatch::released);
}

QWidget *AvWizardPanels::openSheet(const QWidget *place)
{
    if (!place)
        return nullptr;
    for (auto *sheet : place->window()->findChildren<AvWizardPanelOverlay *>())
        if (sheet->form() == AvWizardPanelOverlay::Form::sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

} // namespace kelzo::provisioning
