#pragma once

// The device page of a matrix built from managed switches that route by VLAN
// membership (any family whose device is a SwitchVlanMatrix):
// Operation, Inputs and Outputs from the shared matrix tabs, and a menu with
// the port filter, Switch Management, the configuration save, reboot and
// switch ids in port labels, each offered only while the installer's lock
// allows it. When it closes it lets the switch writes still waiting go out
// (10 s at most) before the record is stored, then logs out.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/matrix_device_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

class QFrame;

namespace kelzo {
struct FilterDialogLook;
}

namespace kelzo::vlanswitch {

class SwitchVlanMatrix;
class VlanPortEditing;
struct SwitchPagesRule;

// The look of the "Filter Ports" dialog.
FilterDialogLook portFilterLook();

class SwitchMatrixPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    // The longest the close waits for the switch writes still queued.
    static constexpr int kWriteDrainMs = 10000;

    // `device` must be a SwitchVlanMatrix; the port editor is offered when it
    // is a VlanPortEditing too.
    SwitchMatrixPage(ServiceProvider &services, std::shared_ptr<MatrixDevice> device, QWidget *parent = nullptr);
    ~SwitchMatrixPage() override;

    SwitchVlanMatrix *switches() const { return m_switches; }
    // Shown while no switch has an address: the way to Switch Management.
    QFrame *noSwitchNotice() const { return m_noSwitch; }

protected:
    QList<MenuEntry> menuEntries() override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;

private:
    QCoro::Task<void> openPortEditor();
    QCoro::Task<void> openSwitchManagement();
    QCoro::Task<void> openPortFilter();
    void offerTabs();
    void followDevice();
    SwitchPagesRule rule() const;
    QCoro::Task<void> saveConfiguration();

    SwitchVlanMatrix *m_switches;
    VlanPortEditing *m_portEditing;
    QFrame *m_noSwitch = nullptr;
};

} // namespace kelzo::vlanswitch
