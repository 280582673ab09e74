#pragma once

// Runs a redraw once on the next turn of the event loop, however many times
// it was asked for before then; a widget that follows the wizard controller
// by itself (a panel's card, the status drawer) redraws through one.
#include <QObject>
#include <functional>

namespace kelzo::provisioning {

class AvWizardRedrawLatch : public QObject
{
    Q_OBJECT
public:
    AvWizardRedrawLatch(std::function<void()> redraw, QObject *parent);

    void request();
    bool isPending() const { return m_pending; }

private:
    std::function<void()> m_redraw;
    bool m_pending = false;
};

} // namespace kelzo::provisioning
