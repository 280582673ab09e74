#pragma once

// The device page of the KV-661, KV-657 and KV-664 matrices: the Operation
// view (whole-matrix actions and a drop-down per output) and the Matrix view
// (crosspoint grid), the view last shown kept in the record, and the menu
// with the manual, port and preset names, saving and loading presets and the
// port filter. The page owns the one poll of the device; the dialogs hold it
// while they are open.
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/framework/preset_choice_dialog.h"

#include <memory>

namespace kelzo::kv661 {

class Device;
class MatrixPage;
class OperationPage;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    enum View { operationView = 0, matrixView = 1 };

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }
    // The view shown, else nullptr.
    OperationPage *operationPage() const;
    MatrixPage *matrixPage() const;

    // The menu's entries, in order.
    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openPresetNames();
    QCoro::Task<void> openPresetChoice(PresetChoiceDialog::Action action);
    QCoro::Task<void> openFilter();

protected:
    QList<MenuEntry> menuEntries() override;
    // Keeps the view about to show as the one to reopen on.
    void tabChanging(int index) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv661
