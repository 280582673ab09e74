#pragma once

// Whether the wizard's device status drawer is open. One per wizard page;
// opening the "pipeline" panel expands it.
#include <QObject>

namespace kelzo::provisioning {

class DeviceStatusDrawerController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool expanded() const { return m_expanded; }
    // Notifies only when it was closed.
    void expand();
    // Always notifies.
    void toggle();

Q_SIGNALS:
    void changed();

private:
    bool m_expanded = false;
};

} // namespace kelzo::provisioning
