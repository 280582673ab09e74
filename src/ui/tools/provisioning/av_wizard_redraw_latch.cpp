/*
 * Merges requests through a pending flag and a zero-delay timer that dies with this object.
 */
#include "ui/tools/provisioning/av_wizard_redraw_latch.h"

#include <QTimer>

namespace kelzo::provisioning {

AvWizardRedrawLatch::AvWizardRedrawLatch(std::function<void()> redraw, QObject *parent)
    : QObject(parent), m_redraw(std::move(redraw))
{
}

void AvWizardRedrawLatch::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the callback, so a request made during the redraw schedules another one.
        m_pending = false;
        m_redraw();
    });
}

} // namespace kelzo::provisioning
