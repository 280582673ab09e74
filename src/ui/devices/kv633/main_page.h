#pragma once

// The device page of a KV-633 matrix: Operation (display switches above the
// shared routing chips and presets), Audio, EDID and Status, and the menu with
// the manual, preset names and storing or loading presets.
#include "core/devices/framework/matrix_capabilities.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"

namespace kelzo::kv633 {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }
    // Sends a change and holds the poll until a second after its answer; each
    // change holds on its own, so the poll resumes a second after the last.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending, QString what);
    QCoro::Task<void> storePreset(int number);
    QCoro::Task<void> loadPreset(int number);

protected:
    void fillMenu(QMenu *menu) override;

private:
    MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *operationTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *edidTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv633
