#pragma once

// The frame of a routing matrix's page: the device page with a band that
// says when the device cannot be reached, the shared tabs, and the steps of
// the menu entries matrices share (ports shown, port setup, preset names,
// accounts, reboot). A family picks its tabs and entries and adds its own.
#include "core/devices/framework/matrix_device.h"
#include "ui/devices/framework/device_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/matrix_port_list_tab.h"
#include "ui/devices/framework/matrix_status_tab.h"
#include "ui/devices/framework/preset_aliases_dialog.h"

#include <functional>
#include <memory>

namespace kelzo {

class ReachBanner;

class MatrixDevicePage : public DevicePage
{
    Q_OBJECT
public:
    MatrixDevicePage(ServiceProvider &services, std::shared_ptr<MatrixDevice> device, QWidget *parent = nullptr);

    MatrixDevice *matrix() const { return m_matrix.get(); }
    ReachBanner *reachBanner() const { return m_banner; }

    // "Show Active Ports" while every port is listed, else "Show All Ports".
    QString showPortsLabel() const;
    void toggleShowAll();
    // "Port Settings": roles and names of every port.
    QCoro::Task<void> openPortSettings();
    // The names of the presets, in the dialog's form the family's pages use.
    QCoro::Task<void> openPresetAliases(QString title, PresetAliasesDialog::Form form);
    QCoro::Task<void> openAccounts();
    // Asks first; on success closes the page and says so, else why not.
    QCoro::Task<void> rebootAfterConfirmation();

protected:
    struct Looks
    {
        MatrixOperationLook operation;
        MatrixPortListLook inputs;
        MatrixPortListLook outputs;
        MatrixStatusLook status;
        bool statusTab = true;
        // A family whose Operation tab is unlike the shared one makes its own from the look.
        std::function<QWidget *(MatrixDevice *, const MatrixOperationLook &, QWidget *)> operationTab;
    };
    // Operation, Inputs, Outputs and (unless left out) Status.
    void offerMatrixTabs(Looks looks);
    // What a failed reboot shows.
    virtual QString rebootFailureText(const Outcome &outcome) const;

private:
    std::shared_ptr<MatrixDevice> m_matrix;
    ReachBanner *m_banner;
};

} // namespace kelzo
