#pragma once

// The device page of a KV-676 or KV-684 matrix: Video (the outputs' inputs
// and switches), Audio and Input tabs, and the menu with the manual, the
// port names, the matrix's presets, the presets the program keeps and About.
#include "core/devices/kv676/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

#include <functional>
#include <memory>

namespace kelzo::kv676 {

class AppPresetSender;

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    enum class Report { failure, sent };

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    // One change: the poll held from its start until a second after it was
    // sent, each change on its own hold. `Sent` says "Command sent" or
    // "Communication error"; else only a failure is shown.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending, Report report = Report::failure);
    QCoro::Task<void> openPortNames();
    // The presets dialog of the matrix's presets or of the program's.
    QCoro::Task<void> openPresets(bool app);
    // Sends the routing of the app preset just loaded under the progress overlay.
    void sendAppPreset(std::unique_ptr<AppPresetSender> sender);
    AppPresetSender *appPresetRun() const { return m_run.get(); }

protected:
    QList<MenuEntry> menuEntries() override;

private:
    QWidget *videoTab(QWidget *parent);

    std::unique_ptr<AppPresetSender> m_run;
    // The app preset the presets dialog loaded, sent once it closed.
    std::unique_ptr<AppPresetSender> m_loaded;
    QPointer<QWidget> m_overlay;
};

} // namespace kelzo::kv676
