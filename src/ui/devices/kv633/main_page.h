#pragma once

// The device page of a KV-633 matrix: Operation (display switches above the
// shared routing chips, routed with an "Apply" button, and presets), Audio,
// EDID and Status, and the menu with the manual, the port and preset names
// and storing or loading presets.
#include "core/devices/framework/matrix_capabilities.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/framework/preset_choice_dialog.h"

namespace kelzo::kv633 {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    // How long the poll stays held after a change was answered, so the
    // matrix has applied it before it is read again.
    static constexpr int kChangeHold_ms = 1000;

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }
    // The menu's entries, in order.

    // Sends a change and holds the poll until a second after its answer; each
    // change holds on its own, so the poll resumes a second after the last.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending, QString what);
    // The menu's dialogs, opened over the page; each completes once it is closed.
    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openPresetChoice(PresetChoiceDialog::Action action);

protected:
    QList<MenuEntry> menuEntries() override;
    // Leaving the Operation tab drops what was picked on it.
    void tabChanging(int index) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *operationTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *edidTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
    // The Operation tab's picks, kept while the tab is built anew.
    std::shared_ptr<MatrixPicks> m_picks = std::make_shared<MatrixPicks>();
};

} // namespace kelzo::kv633
