#pragma once

// The device page of a KV-634 matrix: Operation (output and input chips,
// routed with an "Apply" button) and Status, and the menu with the manual,
// the port and preset names and saving or loading presets.
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv634 {

class Device;

class MainPage : public sxmatrix::StatusMatrixPage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }
    // The menu's entries, in order.

protected:
    // Leaving the Operation tab drops what was picked on it.
    void tabChanging(int index) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *operationTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
    // The Operation tab's picks, kept while the tab is built anew.
    std::shared_ptr<MatrixPicks> m_picks = std::make_shared<MatrixPicks>();
};

} // namespace kelzo::kv634
