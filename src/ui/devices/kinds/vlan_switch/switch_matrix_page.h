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

// The look of the "Filter Ports" dialog.
FilterDialogLook portFilterLook();

enum class KebabMenu { about, manual, portInfo, switchManagement, saveConfig, reboot, toggleSwitchIds, filterPorts };

class SwitchMatrixPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    // The longest the close waits for the switch writes still queued.
    static constexpr int kWriteDrainMs = 10000;

    // `device` must be a SwitchVlanMatrix; the port editor is offered when it
    // is a VlanPortEditing too.
    SwitchMatrixPage(AppContext &context, std::shared_ptr<MatrixDevice> device, QWidget *parent = nullptr);
    ~SwitchMatrixPage() override;

    SwitchVlanMatrix *switches() const { return m_switches; }
    // The entries offered now, in order (the installer's lock decides).
    QList<KebabMenu> menuEntries() const;
    QString menuLabel(KebabMenu entry) const;
    // The user lock's key of an entry; empty for one that is never locked.
    static QString lockKey(KebabMenu entry);
    QCoro::Task<void> runMenuEntry(KebabMenu entry);
    // Shown while no switch has an address: the way to Switch Management.
    QFrame *noSwitchNotice() const { return m_noSwitch; }

protected:
    void fillMenu(QMenu *menu) override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;

private:
    bool allowed(KebabMenu entry) const;
    void offerTabs();
    void followDevice();
    QCoro::Task<void> saveConfiguration();

    SwitchVlanMatrix *m_switches;
    VlanPortEditing *m_portEditing;
    QFrame *m_noSwitch = nullptr;
};

} // namespace kelzo::vlanswitch
